/*
 * Paints a ruler whose ticks and labels follow the scale and start position of a view. The setters
 * store their value and ask for a repaint; the layout is worked out afresh in paintEvent(), where
 * levels() picks a step for small, medium and labelled ticks and paintTicks() draws each of them.
 * Steps are given in millimetres, unitStep() turns them into ruler units, and the scale turns
 * units into pixels. labelRoom() measures with the same labelText() that paintTicks() draws, so
 * the labelled step is chosen for the text that will appear.
 */
#include "platform/widgets/jivmeasurebar.h"
#include "platform/core/jivvariantconversions.h"
#include <QLocale>
#include <QPainter>
#include <cmath>

namespace {
// Without levels of its own a ruler steps in 1, 5, 10, ... units of a millimetre.
QList<double> defaultScales()
{
    QList<double> scales;
    // Seven decades with two steps each: the coarsest default step is 5,000,000.
    for (double decade = 1.0; decade <= 1e6; decade *= 10.0)
        scales << decade << 5.0 * decade;
    return scales;
}

// A label starts this far beyond its tick and keeps this much clear before the next one.
constexpr int labelOffset = 3;
constexpr int labelGap = 8;

// An empty name or one of these placeholders counts as no name, which makes unitName() look at the
// finer levels instead.
bool isUnitName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String("-") && name != QLatin1String("+") && name != QLatin1String(" ");
}

const JivMeasureBar::NumberFormatter& baseFormatter()
{
    static const JivMeasureBar::NumberFormatter formatter;
    return formatter;
}
} // namespace

JivMeasureBar::NumberFormatter::~NumberFormatter() = default;

QString JivMeasureBar::NumberFormatter::formatNumber(double value, double scale, const QString& unit) const
{
    // The value arrives in ruler units and scale is millimetres per unit: 200 at 0.5 with unit
    // "mm" reads "100 mm". Six significant digits are kept.
    QString text = QLocale().toString(value * scale, 'g', 6);
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

JivMeasureBar::JivMeasureBar(QWidget* parent) : JivMeasureBar(Qt::Horizontal, parent) {}

JivMeasureBar::JivMeasureBar(Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent), _orientation(orientation), _tickScales(defaultScales())
{
    // The thickness stays at the size hint while the length may follow the layout.
    setSizePolicy(orientation == Qt::Horizontal ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed)
                                                : QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred));
}

JivMeasureBar::~JivMeasureBar() = default;

void JivMeasureBar::setOrientation(Qt::Orientation orientation)
{
    if (orientation == _orientation)
        return;
    _orientation = orientation;
    // A policy set by a form is kept, turned with the ruler.
    setSizePolicy(sizePolicy().transposed());
    updateGeometry();
    update();
}

void JivMeasureBar::setTickPosition(int flags)
{
    _tickPosition = flags;
    update();
}

void JivMeasureBar::setTickScales(const QVariantList& scales)
{
    // Steps should come in ascending order: levels() searches the list forwards and takes the
    // first that is wide enough.
    _tickScales = Jiv::variantsToList<double>(scales);
    update();
}

void JivMeasureBar::setTickNames(const QStringList& names)
{
    _tickNames = names;
    update();
}

void JivMeasureBar::setMinTickDistances(const QVariantList& distances)
{
    // A short list repeats its last entry: (0.5, 20) becomes 1, 20, 20, and an empty one 5, 5, 5.
    QList<double> values = Jiv::variantsToList<double>(distances);
    // Three tiers always; a distance below one pixel would ask for a tick per pixel or more.
    while (values.size() < 3)
        values.append(values.isEmpty() ? 5.0 : values.last());
    for (double& d : values)
        d = qMax(1.0, d);
    _minDistances = values.mid(0, 3);
    update();
}

void JivMeasureBar::setDrawUnitNames(bool draw)
{
    _drawUnitNames = draw;
    update();
}

void JivMeasureBar::setShowAbsoluteValues(bool absolute)
{
    _showAbsolute = absolute;
    update();
}

void JivMeasureBar::setPhysicalPixelSize(double mmPerUnit)
{
    // Written as a negated comparison so that NaN is refused too. unitStep() divides by this
    // value, so zero must not get in; a refused value leaves the old one in place.
    if (!(mmPerUnit > 0.0) || !std::isfinite(mmPerUnit))
        return;
    _physicalPixelSize = mmPerUnit;
    update();
}

void JivMeasureBar::setNumberFormatter(NumberFormatter* formatter)
{
    _formatter = formatter;
    update();
}

void JivMeasureBar::setScale(double pixelsPerUnit)
{
    // The visible stretch is the widget's length divided by this scale, hence the same test as for
    // the pixel size.
    if (!(pixelsPerUnit > 0.0) || !std::isfinite(pixelsPerUnit))
        return;
    _scale = pixelsPerUnit;
    update();
}

void JivMeasureBar::setStartPos(double value)
{
    if (!std::isfinite(value))
        return;
    _startPos = value;
    update();
}

void JivMeasureBar::setMouseLocation(const QPoint& point)
{
    // Stored even while the marker is hidden, so that switching it on shows the latest position.
    _mouseLocation = point;
    if (_drawMouseLocation)
        update();
}

void JivMeasureBar::setDrawMouseLocation(bool draw)
{
    _drawMouseLocation = draw;
    update();
}

// Length of a level's step in ruler units: a 5 mm step at 0.5 mm per unit is 10 units.
double JivMeasureBar::unitStep(int level) const
{
    return _tickScales.value(level) / _physicalPixelSize;
}

// Searches from fine to coarse, each tier starting at the level the previous one took, so two
// tiers may share a level. With steps 1, 5, 10, 50, one millimetre per unit, 2 pixels per unit and
// minimum distances 5, 10, 40, the spacings are 2, 10, 20 and 100 pixels: small and medium both
// take step 5, and labels take 50 if their text fits.
JivMeasureBar::Levels JivMeasureBar::levels() const
{
    Levels levels;
    int* tiers[3] = {&levels.small, &levels.medium, &levels.label};
    int from = 0;
    for (int tier = 0; tier < 3; ++tier) {
        for (int level = from; level < _tickScales.size(); ++level) {
            const double spacing = unitStep(level) * _scale;
            // Label room is tested last because it formats and measures text, which the two
            // unlabelled tiers do not need.
            if (std::isfinite(spacing) && spacing >= _minDistances[tier] && (tier < 2 || spacing >= labelRoom(level))) {
                *tiers[tier] = level;
                from = level;
                break;
            }
        }
        // A coarser tier starts from the level found here, so without one the search ends.
        if (*tiers[tier] < 0)
            break;
    }
    return levels;
}

// Falls back to the nearest finer level that has a name. With names "mm", "-", "cm", level 1 gives
// "mm", and level 5, beyond the list, gives "cm".
QString JivMeasureBar::unitName(int level) const
{
    for (int i = qMin(level, int(_tickNames.size()) - 1); i >= 0; --i) {
        if (isUnitName(_tickNames[i]))
            return _tickNames[i];
    }
    return QString();
}

QString JivMeasureBar::labelText(double value) const
{
    // Uses the level that carries labels at present; if there is none, the text has no unit name.
    return labelText(value, levels().label);
}

QString JivMeasureBar::labelText(double value, int level) const
{
    const QString unit = _drawUnitNames ? unitName(level) : QString();
    const NumberFormatter& formatter = _formatter ? *_formatter : baseFormatter();
    return formatter.formatNumber(_showAbsolute ? std::fabs(value) : value, _physicalPixelSize, unit);
}

// Pixels one label needs from its tick to the next. The result depends on the start position,
// scale and font, so the labelled level can change while the view is panned.
int JivMeasureBar::labelRoom(int level) const
{
    // The widest labels are those of the largest magnitude, at the ends of the stretch
    // shown; the middle one stands for a stretch across zero.
    const double step = unitStep(level);
    const int extent = _orientation == Qt::Horizontal ? width() : height();
    const double first = std::ceil(_startPos / step);
    // With no tick in view the floor falls below first. Start 1, 100 pixels at scale 10 and step
    // 50 give first 1 and floor 0, so last is raised to 1.
    const double last = qMax(first, std::floor((_startPos + extent / _scale) / step));
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (double tick : {first, last, std::round((first + last) / 2.0)})
        widest = qMax(widest, metrics.horizontalAdvance(labelText(tick * step, level)));
    return labelOffset + widest + labelGap;
}

// Reduces the flags to one edge. Flags of the other orientation are ignored, bottom or right wins
// when both edges are set, and it is also the default when neither is.
int JivMeasureBar::effectiveTickPosition() const
{
    const int horizontalEdges = TicksBottom | TicksTop;
    const int verticalEdges = TicksRight | TicksLeft;
    const int edges = _tickPosition & (_orientation == Qt::Horizontal ? horizontalEdges : verticalEdges);
    if (edges & (TicksBottom | TicksRight))
        return edges & (TicksBottom | TicksRight);
    if (edges)
        return edges;
    return _orientation == Qt::Horizontal ? TicksBottom : TicksRight;
}

QSize JivMeasureBar::sizeHint() const
{
    const int thickness = fontMetrics().height() + 12 + 2 * frameWidth();
    return _orientation == Qt::Horizontal ? QSize(100, thickness) : QSize(thickness, 100);
}

QSize JivMeasureBar::minimumSizeHint() const
{
    return sizeHint();
}

void JivMeasureBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    // Along the ruler, widget pixel p is view pixel p (the ruler is aligned with its view,
    // frame or not); across it, drawing stays inside the frame.
    if (_orientation == Qt::Horizontal)
        painter.translate(0, contentsRect().top());
    else
        painter.translate(contentsRect().left(), 0);
    painter.setPen(palette().color(QPalette::WindowText));
    // Chosen once per repaint and drawn from fine to coarse, so longer ticks cover the shorter
    // ones at the same position.
    const Levels chosen = levels();
    const int thickness = _orientation == Qt::Horizontal ? contentsRect().height() : contentsRect().width();
    if (chosen.small >= 0)
        paintTicks(painter, chosen.small, 3, false);
    if (chosen.medium >= 0)
        paintTicks(painter, chosen.medium, 6, false);
    if (chosen.label >= 0)
        paintTicks(painter, chosen.label, thickness - 2, true);
    // Drawn after the ticks so that the marker stays visible on top of them.
    if (_drawMouseLocation) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        if (_orientation == Qt::Horizontal)
            painter.drawLine(_mouseLocation.x(), 0, _mouseLocation.x(), thickness);
        else
            painter.drawLine(0, _mouseLocation.y(), thickness, _mouseLocation.y());
    }
}

void JivMeasureBar::paintTicks(QPainter& painter, int level, int length, bool labelled) const
{
    const double step = unitStep(level);
    const bool horizontal = _orientation == Qt::Horizontal;
    const int extent = horizontal ? width() : height();
    const int thickness = horizontal ? contentsRect().height() : contentsRect().width();
    const int edge = effectiveTickPosition();
    const bool farEdge = edge & (TicksBottom | TicksRight);
    // Ticks are numbered from value 0, so they stay on multiples of the step as the view pans.
    // Start 12, step 5 and 100 pixels at scale 2 give first 3 and last 12: ten ticks, from 15 at
    // pixel 6 to 60 at pixel 96.
    const double first = std::ceil(_startPos / step);
    const double last = std::floor((_startPos + extent / _scale) / step);
    // Counted in whole ticks: far from 0 (a start of 1e20) adding 1 to the tick number
    // changes nothing and would never end the loop. The level's spacing bounds the count.
    const int ticks = std::isfinite(last - first) ? int(qBound(-1.0, last - first, double(extent))) + 1 : 0;
    const int textHeight = fontMetrics().height();
    for (int k = 0; k < ticks; ++k) {
        // Computed from the tick number, not by adding steps up, so rounding errors do not
        // accumulate along the ruler.
        const double value = (first + k) * step;
        const int p = int(std::lround((value - _startPos) * _scale));
        const int from = farEdge ? thickness - 1 : 0;
        // Ticks grow inwards from their edge: at thickness 20 and length 6, a bottom tick runs
        // from 19 to 13.
        const int to = farEdge ? thickness - 1 - length : length;
        if (horizontal)
            painter.drawLine(p, from, p, to);
        else
            painter.drawLine(from, p, to, p);
        if (!labelled)
            continue;
        const QString text = labelText(value, level);
        // A label cut at the end of the ruler reads as another number: leave it out.
        const int textWidth = fontMetrics().horizontalAdvance(text);
        // Vertical labels run upwards from their tick, so they are cut at pixel 0 and not at the
        // far end.
        if (horizontal ? p + labelOffset + textWidth > extent : p - labelOffset - textWidth < 0)
            continue;
        // Labels sit beside their tick, in the half of the bar away from the tick edge.
        const int across = farEdge ? 1 : thickness - 1 - textHeight;
        painter.save();
        if (horizontal) {
            painter.drawText(QRect(p + labelOffset, across, 1000, textHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             text);
        } else {
            // After the turn, the text's x axis points up the widget and its y axis points right,
            // so across still counts from the left side.
            painter.translate(0, p);
            painter.rotate(-90);
            painter.drawText(QRect(labelOffset, across, 1000, textHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                             text);
        }
        // Undoes the shift and rotation, since the next tick is placed in unrotated coordinates.
        painter.restore();
    }
}
