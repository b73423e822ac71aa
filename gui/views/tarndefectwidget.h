/*
 * TarnDefectWidget: the tile of one defect in the defect list. It shows the defect's first
 * class name with one colour box per class, the picture in its true proportions with an
 * optional overlay of the defect pixels (TarnDefectLabel), the diameter and the age. Its
 * acknowledgement state is a property for the style sheet; it can be dimmed, optionally
 * animated over 200 ms; a mouse press emits clicked() with the tile's defect iterator.
 *
 * Picture: converted and scaled only when the tile's size changes, never while painting.
 * A picture that is still on its way (TarnDefectImageReader) shows "Image not available"
 * until the reader reports it read, then the tile draws it. Once its defect has left the
 * model the tile keeps the picture, diameter and age it showed.
 *
 * Texts: the diameter and the age each stand beside their caption. A tile too narrow for
 * a row shortens the caption first and the value only when it alone does not fit, with an
 * ellipsis and the whole row as tooltip; a class name too long for the tile is shortened
 * the same way. The rows are fitted when the tile gets its size (the resize event of its
 * first show, and every resize after) and at every age update.
 *
 * Life cycle: made by the defect list for a valid iterator and deleted by it. The list
 * keeps the tiles its trimming takes and gives each a new defect later (setDefect()), so
 * that a live list builds and destroys no tile in steady state: setDefect() sets again
 * everything construction set (class name, colour boxes, picture request, diameter, age)
 * and clears the dimming; acknowledgement state, mask and size are the list's to set, as
 * for a new tile. stopFollowing() leaves a tile that is put aside idle: no picture it waits
 * for and no animation reaches it. Thread: GUI thread.
 */
#ifndef TARNDEFECTWIDGET_H
#define TARNDEFECTWIDGET_H

#include "gui/views/tarnabstractdefectwidget.h"
#include "gui/models/tarndefectiterator.h"

#include <QDateTime>
#include <QImage>

class QPropertyAnimation;
class TarnDefectLabel;

namespace Ui {
class DefectWidget;
}

class TARNGUI_EXPORT TarnDefectWidget : public TarnAbstractDefectWidget
{
    Q_OBJECT
    Q_PROPERTY(int brightness READ brightness WRITE setBrightness)
    Q_PROPERTY(bool drawMask READ drawMask WRITE setDrawMask STORED false)
    Q_PROPERTY(int acknowledgementState READ acknowledgementState WRITE setAcknowledgementState)

public:
    TarnDefectWidget(const TarnDefectIterator& defect, QWidget* parent = nullptr);
    ~TarnDefectWidget() override;

    int type() const override { return DefectTile; }
    TarnDefectIterator defect() const { return _defect; }
    // The tile shows this valid defect instead, as a tile made for it would.
    void setDefect(const TarnDefectIterator& defect);
    // Stops waiting for a picture and any running animation.
    void stopFollowing();

    int brightness() const { return _iBrightness; }
    void setBrightness(int value);
    void setBrightness(int value, bool animate);
    bool drawMask() const;
    void setDrawMask(bool draw);
    int acknowledgementState() const { return _iAcknowledgementState; }
    // Re-polishes the tile when the state changes, so that style-sheet rules on the
    // property apply at once.
    void setAcknowledgementState(int state);

    TarnDefectLabel* imageLabel() const;

public slots:
    void updateTime(const QDateTime& current = QDateTime::currentDateTimeUtc());

signals:
    void clicked(const TarnDefectIterator& defect);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The texts of the form and those set in code, in the current language.
    void retranslate();
    // The class name and colour boxes of _defect, and its age at this moment.
    void takeDefect();
    void updateLabels();
    void fitRows();
    // The age text at that moment, not yet fitted to the tile.
    void takeTime(const QDateTime& current);
    void imageRead(const QString& address, bool ok);

    Ui::DefectWidget* _ui;
    TarnDefectIterator _defect;
    int _iBrightness = 255;
    QPropertyAnimation* _pAnimation = nullptr;
    int _iAcknowledgementState = 0;
    bool _bWaitingForImage = false;
    // The whole texts; the labels show them shortened where the tile is too narrow.
    QString _title;
    QString _diameterCaption;
    QString _diameterText;
    QString _timeCaption;
    QString _timeText;
    QDateTime _timeShownAt;        // the time the age was last told against
    bool _bUndefinedTitle = false; // no class names: the title is "Undefined"
};

#endif // TARNDEFECTWIDGET_H
