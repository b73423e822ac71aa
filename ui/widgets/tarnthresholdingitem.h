/*
 * TarnThresholdingItem: the preview swatch of one detection threshold: a square in the
 * background grey level with a round spot in the grey level at which a defect starts, so
 * that the operator sees the faintest contrast still detected. Levels are 0 to 255.
 * Thread: GUI thread. Not made by name.
 */
#ifndef TARNTHRESHOLDINGITEM_H
#define TARNTHRESHOLDINGITEM_H

#include <QColor>
#include <QFrame>

class TarnThresholdingItem : public QFrame
{
    Q_OBJECT

public:
    explicit TarnThresholdingItem(QWidget* parent = nullptr);

    void setBackgroundLevel(int level);
    void setLevel(int level);
    int backgroundLevel() const { return _iBackgroundLevel; }
    int level() const { return _iLevel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _iBackgroundLevel = 127;
    int _iLevel = 0;
    QColor _backgroundColor;
    QColor _levelColor;
};

#endif // TARNTHRESHOLDINGITEM_H
