/*
 * JivImageScrollArea: an image viewport with the scroll bars that move it.
 *
 * The viewport holds the view (scale and origin); the scroll area mirrors it in two
 * scroll bars, shown only while the zoomed image is larger than the space it has, and
 * moves the viewport when the operator drags a bar. startX() is the image column at the
 * viewport's left edge; horizontalStartPosChanged() reports every change of it.
 *
 * Life cycle: owns its viewport (created with it). Thread: GUI thread only.
 */
#ifndef JIVIMAGESCROLLAREA_H
#define JIVIMAGESCROLLAREA_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QWidget>

class JivImageViewport;
class QScrollBar;

class JIVWIDGETS_EXPORT JivImageScrollArea : public QWidget
{
    Q_OBJECT

public:
    explicit JivImageScrollArea(QWidget* parent = nullptr);
    ~JivImageScrollArea() override;

    JivImageViewport* imageViewport() const { return _viewport; }
    QScrollBar* horizontalScrollBar() const { return _horizontal; }
    QScrollBar* verticalScrollBar() const { return _vertical; }
    double startX() const;
    double startY() const;

signals:
    void horizontalStartPosChanged(double startX);
    void verticalStartPosChanged(double startY);

private:
    void mirrorView();
    void scrolled();

    JivImageViewport* _viewport;
    QScrollBar* _horizontal;
    QScrollBar* _vertical;
    bool _mirroring = false;
    double _startX = 0.0;
    double _startY = 0.0;
};

#endif // JIVIMAGESCROLLAREA_H
