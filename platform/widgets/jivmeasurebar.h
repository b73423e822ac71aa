/*
 * JivMeasureBar: a ruler beside a view, in the view's units, that follows its zoom and
 * scroll.
 *
 * Mapping: the value at ruler pixel p is startPos() + p / scale() (scale in ruler pixels
 * per unit). physicalPixelSize() is the length in millimetres of one unit (mm per image
 * pixel for an image view, 1 for a view measured in millimetres): tick scales are given in
 * millimetres and become unit steps by dividing by it.
 *
 * Levels: tickScales() are ascending steps in mm, tickNames() one name per step. Of the
 * three minimum distances (pixels), the finest level whose ticks lie at least the first
 * apart draws small ticks, the finest level at or above it meeting the second draws
 * medium ticks, and the finest one at or above that meeting the third draws long,
 * labelled ticks, provided its ticks also leave every label of the ruler's current stretch
 * its text width and a gap before the next label (a step too fine for its labels gives
 * its place to a coarser one, so that labels never run into each other). A name other than "", "-", "+" and " " is a unit name ("mm", "in"): a
 * label's unit is the name of the nearest named level at or below the labelled one,
 * passed to the formatter when drawUnitNames() holds. The other names mark levels
 * without a unit of their own.
 *
 * Labels: NumberFormatter::formatNumber(value, physicalPixelSize(), unit) per labelled
 * tick, value being the tick's value (its absolute value with showAbsoluteValues()), so
 * value x scale is the tick's length in mm. The formatter is not owned; one formatter
 * may serve every ruler. Without one, the base NumberFormatter formats.
 *
 * Tick edge (TickPositionFlag): 1 ticks on the right edge (a ruler left of a view),
 * 2 on the bottom edge (a ruler above a view), 4 left, 8 top; none given: bottom for a
 * horizontal ruler, right for a vertical one. Vertical labels read bottom to top.
 *
 * Pointer marker: setMouseLocation() takes a point of the view (aligned with the ruler);
 * a line marks its x (horizontal) or y (vertical) while setDrawMouseLocation(true).
 *
 * Thread: GUI thread only.
 */
#ifndef JIVMEASUREBAR_H
#define JIVMEASUREBAR_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QFrame>
#include <QStringList>
#include <QVariantList>

class JIVWIDGETS_EXPORT JivMeasureBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(int tickPosition READ tickPosition WRITE setTickPosition)
    Q_PROPERTY(double scale READ scale WRITE setScale)
    Q_PROPERTY(double startPos READ startPos WRITE setStartPos)
    Q_PROPERTY(double physicalPixelSize READ physicalPixelSize WRITE setPhysicalPixelSize)
    Q_PROPERTY(bool drawUnitNames READ drawUnitNames WRITE setDrawUnitNames)
    Q_PROPERTY(bool showAbsoluteValues READ showAbsoluteValues WRITE setShowAbsoluteValues)

public:
    enum TickPositionFlag { TicksRight = 1, TicksBottom = 2, TicksLeft = 4, TicksTop = 8 };
    Q_ENUM(TickPositionFlag)

    // Writes one tick label. The base class writes value x scale in the default locale,
    // with at most three decimals, followed by the unit when there is one.
    class JIVWIDGETS_EXPORT NumberFormatter
    {
    public:
        virtual ~NumberFormatter();
        virtual QString formatNumber(double value, double scale, const QString& unit) const;
    };

    // The levels drawn at the current scale (indices into tickScales(), -1 for none).
    struct Levels
    {
        int small = -1;
        int medium = -1;
        int label = -1;
    };

    explicit JivMeasureBar(QWidget* parent = nullptr);
    explicit JivMeasureBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~JivMeasureBar() override;

    Qt::Orientation orientation() const { return _orientation; }
    void setOrientation(Qt::Orientation orientation);
    int tickPosition() const { return _tickPosition; }
    void setTickPosition(int flags);
    double scale() const { return _scale; }
    double startPos() const { return _startPos; }
    QList<double> tickScales() const { return _tickScales; }
    void setTickScales(const QVariantList& scales);
    QStringList tickNames() const { return _tickNames; }
    void setTickNames(const QStringList& names);
    QList<double> minTickDistances() const { return _minDistances; }
    void setMinTickDistances(const QVariantList& distances);
    bool drawUnitNames() const { return _drawUnitNames; }
    void setDrawUnitNames(bool draw);
    bool showAbsoluteValues() const { return _showAbsolute; }
    void setShowAbsoluteValues(bool absolute);
    double physicalPixelSize() const { return _physicalPixelSize; }
    void setPhysicalPixelSize(double mmPerUnit);
    NumberFormatter* numberFormatter() const { return _formatter; }
    void setNumberFormatter(NumberFormatter* formatter);

    Levels levels() const;
    // The text of the label at value (as drawn), and the unit it is given.
    QString labelText(double value) const;
    QString unitName(int level) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void setScale(double pixelsPerUnit);
    void setStartPos(double value);
    void setMouseLocation(const QPoint& point);
    void setDrawMouseLocation(bool draw);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int effectiveTickPosition() const;
    double unitStep(int level) const;
    QString labelText(double value, int level) const;
    int labelRoom(int level) const;
    void paintTicks(QPainter& painter, int level, int length, bool labelled) const;

    Qt::Orientation _orientation = Qt::Horizontal;
    int _tickPosition = 0;
    double _scale = 1.0;
    double _startPos = 0.0;
    QList<double> _tickScales;
    QStringList _tickNames;
    QList<double> _minDistances{5.0, 20.0, 50.0};
    bool _drawUnitNames = true;
    bool _showAbsolute = false;
    double _physicalPixelSize = 1.0;
    NumberFormatter* _formatter = nullptr;
    QPoint _mouseLocation;
    bool _drawMouseLocation = false;
};

#endif // JIVMEASUREBAR_H
