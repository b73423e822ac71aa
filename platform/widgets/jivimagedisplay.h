/*
 * JivImageDisplay: an image view with rulers: a scroll area with its viewport, a ruler
 * above it and one to its left, both following the view's zoom, scroll and pointer.
 *
 * setImage(value, layer) shows a JivVariant on a layer of the viewport: an 8-bit grey
 * matrix, or a colour matrix (blue, green, red, alpha) drawn by its alpha over the layers
 * below. An invalid value, or a value of any other type, empties the layer. Layers up to
 * the one named are created as needed.
 *
 * The rulers measure image pixels (scale: the viewport's xScale(); start: the image
 * row or column at the edge); their physical pixel size turns pixels into millimetres.
 * areaSelected() forwards the viewport's selection.
 *
 * Life cycle: owns the scroll area, the viewport and both rulers. Usable as a promoted
 * form widget. Thread: GUI thread only.
 */
#ifndef JIVIMAGEDISPLAY_H
#define JIVIMAGEDISPLAY_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QFrame>

class JivVariant;
class JivImageScrollArea;
class JivImageViewport;
class JivMeasureBar;

class JIVWIDGETS_EXPORT JivImageDisplay : public QFrame
{
    Q_OBJECT

public:
    explicit JivImageDisplay(QWidget* parent = nullptr);
    ~JivImageDisplay() override;

    JivImageViewport* imageViewport() const;
    JivImageScrollArea* scrollArea() const { return _scrollArea; }
    JivMeasureBar* horizontalMeasureBar() const { return _horizontalBar; }
    JivMeasureBar* verticalMeasureBar() const { return _verticalBar; }
    void setShowVerticalMeasureBar(bool show);
    void setShowHorizontalMeasureBar(bool show);

    void setImage(const JivVariant& image, int layer);

signals:
    void areaSelected(const QRect& area, int selectionMode);

private:
    void followView();

    JivImageScrollArea* _scrollArea;
    JivMeasureBar* _horizontalBar;
    JivMeasureBar* _verticalBar;
    QWidget* _corner;
};

#endif // JIVIMAGEDISPLAY_H
