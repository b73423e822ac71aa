/*
 * Turns defect, class and measuring values into what the user sees: colours, translated texts,
 * ruler scales, grid steps and saved image files. Ruler names and scales are read from the same
 * table, picked by the unit setting at the time of the call, so the two lists match only if the
 * setting stays the same between the calls. Reads of variants check the stored type first and fall
 * back instead of converting.
 */
#include "gui/toolkit/tarnguifunctions.h"

#include "core/classification/tarnclassinfo.h"
#include "core/tarn.h"
#include "core/tarndatamap.h"
#include "core/tarnrounding.h"
#include "core/tarnunits.h"
#include "gui/toolkit/tarnguimeasurebarformatter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtMath>

#include <cmath>
#include <limits>

namespace TarnGui {

namespace {

// One ruler step and its label. A step with an empty name still takes a place in both lists.
struct MeasureLevel
{
    double millimetres;
    const char* name;
};

// The tick steps of the rulers. The metric table has no 5 km and 50 km levels: it goes
// from 1 km to 10 and 100 km. Imperial steps are inches times 25.4.
constexpr MeasureLevel metricLevels[] = {
    {0.001, "um"}, {0.005, ""}, {0.01, "-"}, {0.05, ""}, {0.1, "+"}, {0.5, ""}, {1, "mm"},
    {5, ""}, {10, "cm"}, {50, ""}, {100, "-"}, {500, ""}, {1000, "m"}, {5000, ""},
    {10000, "-"}, {50000, ""}, {100000, "-"}, {500000, ""}, {1000000, "km"},
    {10000000, "-"}, {100000000, "-"}};

// The same twenty steps as imperialGridSteps(), here in millimetres: 6 inches are 152.4. Change
// both together, or grid and ruler drift apart.
constexpr MeasureLevel imperialLevels[] = {
    {0.0254, "thou"}, {0.127, ""}, {0.254, "-"}, {1.27, ""}, {2.54, "+"}, {12.7, ""},
    {25.4, "in"}, {152.4, ""}, {304.8, "ft"}, {10058.4, ""}, {20116.8, ""}, {40233.6, "-"},
    {80467.2, ""}, {160934.4, "-"}, {804672, "+"}, {1609344, "mi"}, {8046720, ""},
    {16093440, "-"}, {80467200, ""}, {160934400, "-"}};

// The imperial grid steps in inches; built once, as the defect map asks at every paint.
const QList<double>& imperialGridSteps()
{
    // Must stay ascending: gridSpacing() returns the first step that is wide enough and falls back
    // to the last.
    static const QList<double> steps = {
        0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 6,
        12, 33 * 12, 66 * 12, 132 * 12, 264 * 12, 528 * 12,
        0.5 * 63360, 63360, 5 * 63360, 10 * 63360, 50 * 63360, 100 * 63360};
    return steps;
}

} // namespace

QColor acknowledgedColor()
{
    return QColor(0, 220, 0, 240);
}

QColor needsAcknowledgementColor()
{
    return QColor(220, 0, 0, 240);
}

QColor highlightColor()
{
    return QColor(255, 200, 200, 240);
}

QString acknowledgementText(Tarn::AcknowledgementState state)
{
    switch (state) {
    case Tarn::AcknowledgementNotRequired:
        return QCoreApplication::translate("TarnGui", "Not required");
    case Tarn::NotAcknowledged:
        return QCoreApplication::translate("TarnGui", "Not acknowledged");
    case Tarn::Acknowledged:
        return QCoreApplication::translate("TarnGui", "Acknowledged");
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // when a new state is not handled.
    return QString();
}

QString outputsToString(const JivMatrix<int>& channels)
{
    QStringList numbers;
    // Channels are stored from 0 and shown from 1: values 0 and 3 in column 0 give "1, 4". A
    // matrix without columns has no column 0 to read.
    if (channels.columns() > 0) {
        for (int row = 0; row < channels.rows(); ++row)
            numbers.append(QString::number(channels.at(row, 0) + 1));
    }
    if (numbers.isEmpty())
        return QCoreApplication::translate("TarnGui", "No output");
    return numbers.join(QStringLiteral(", "));
}

QString outputsToString(const TarnClassInfo& classInfo)
{
    return outputsToString(classInfo.outputChannels());
}

QString outputsToString(TarnDefectIterator defect)
{
    // An invalid iterator and a value of another type are not errors: both are formatted as a
    // default-constructed matrix.
    if (!defect.isValid())
        return outputsToString(JivMatrix<int>());
    const JivVariant value = defect->data(Tarn::OutputChannelRole);
    if (value.type() != JivVariant::IntMatrix)
        return outputsToString(JivMatrix<int>());
    return outputsToString(value.value<JivMatrix<int>>());
}

// Relies on positions not increasing while the iterator steps back; both bounds are inclusive. For
// the window 100 to 200 and positions 250, 180, 120, 90, the first is skipped, two are counted and
// 90 ends the walk. A class without defects in the window has no entry in the hash.
QHash<int, int> countDefects(TarnDefectIterator from, double start, double end)
{
    QHash<int, int> counts;
    // Newest first: the walk ends at the first defect below the window, so only the last
    // stretch of the product is read, never its older (perhaps released) defects.
    for (TarnDefectIterator it = from; it.isValid(); --it) {
        const double y = it->mmY();
        if (y < start)
            break;
        if (y <= end)
            ++counts[it->classification()];
    }
    return counts;
}

// Returns a step in millimetres; scale is screen distance per millimetre. Metric takes the
// smallest power of ten that reaches the minimum: scale 2 and minimum 50 need 25 mm, so 100 is
// returned. Imperial takes the first table step that exceeds it: 1 inch covers 50.8, so 25.4 is
// returned.
double gridSpacing(double scale, int minimumSpacing)
{
    if (!Tarn::usesImperialUnits()) {
        // A scale that is not a positive number (an empty or collapsed view) has no
        // distance on screen: like the imperial table's end, it gets the coarsest step.
        // The exponent stays within what a double holds, so the step is always a finite,
        // positive number that callers may divide by.
        constexpr double coarsest = std::numeric_limits<double>::max_exponent10;
        constexpr double finest = std::numeric_limits<double>::min_exponent10;
        // qMax() keeps the logarithm's argument from being zero or negative through the spacing. A
        // NaN scale fails the comparison and gets the coarsest step; an infinite one gives minus
        // infinity, which the bound below raises to the finest.
        const double exponent = scale > 0.0 ? std::ceil(std::log10(qMax(minimumSpacing, 1) / scale)) : coarsest;
        return std::pow(10.0, std::isnan(exponent) ? coarsest : qBound(finest, exponent, coarsest));
    }
    const QList<double>& steps = imperialGridSteps();
    for (const double inches : steps) {
        if (inches * 25.4 * scale > minimumSpacing)
            return inches * 25.4;
    }
    // No step was wide enough, for example at scale 0 with a minimum of 10.
    return steps.last() * 25.4;
}

// Must walk the same table in the same order as defaultMeasureBarScales(), because name i labels
// scale i: metric index 6 is "mm" and 1.
QStringList defaultMeasureBarNames()
{
    QStringList names;
    if (Tarn::usesImperialUnits()) {
        for (const MeasureLevel& level : imperialLevels)
            names.append(QString::fromLatin1(level.name));
    } else {
        for (const MeasureLevel& level : metricLevels)
            names.append(QString::fromLatin1(level.name));
    }
    return names;
}

QList<QVariant> defaultMeasureBarScales()
{
    QList<QVariant> scales;
    if (Tarn::usesImperialUnits()) {
        for (const MeasureLevel& level : imperialLevels)
            scales.append(level.millimetres);
    } else {
        for (const MeasureLevel& level : metricLevels)
            scales.append(level.millimetres);
    }
    return scales;
}

JivMeasureBar::NumberFormatter* defaultMeasureBarFormatter()
{
    // One formatter shared by all callers and destroyed at program exit; a caller must not delete
    // it.
    static MeasureBarFormatter formatter;
    return &formatter;
}

QString measurementToString(int role, double value)
{
    switch (role) {
    case Tarn::DefectAreaRole:
        return Tarn::areaToString(value);
    case Tarn::DefectContrastRole:
        // QString::number() writes a decimal point in every locale, while the aspect ratio below
        // follows the default QLocale.
        return QStringLiteral("%1 %").arg(QString::number(value, 'f', 1));
    case Tarn::RepetitionCountRole:
        return QString::number(Tarn::roundHalfUp(value));
    case Tarn::AspectRatioRole:
        return QLocale().toString(value, 'f', 2);
    default:
        return Tarn::lengthToString(value, -1);
    }
}

// Integer division drops the remainder: 3599 seconds read "59 min ago" and 172799 read "1 d ago".
// Negative values also read "just now".
QString timeName(int seconds)
{
    if (seconds < 60)
        return QCoreApplication::translate("TarnGui", "just now");
    if (seconds < 3600)
        return QCoreApplication::translate("TarnGui", "%1 min ago").arg(seconds / 60);
    if (seconds < 86400)
        return QCoreApplication::translate("TarnGui", "%1 h ago").arg(seconds / 3600);
    return QCoreApplication::translate("TarnGui", "%1 d ago").arg(seconds / 86400);
}

QString imageSaveDirectory()
{
    return QStringLiteral("%1/qualon/defects").arg(QDir::toNativeSeparators(QDir::homePath()));
}

// Returns the message to show, not the path. It is empty for a null image, for which nothing is
// written.
QString saveImage(const QImage& image, const QString& fileName)
{
    if (image.isNull())
        return QString();
    const QString path = QStringLiteral("%1/%2").arg(imageSaveDirectory(), fileName);
    // Taken from the full path because fileName may contain a subfolder, as "webs/" from
    // saveWebImage() does. If mkpath() fails, save() fails too and the message reports it.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const bool saved = image.save(path);
    const QString message = saved ? QCoreApplication::translate("TarnGui", "Image %1 saved succesfully.")
                                  : QCoreApplication::translate("TarnGui", "Couldn't save the image %1.");
    return message.arg(QDir::toNativeSeparators(path));
}

QString saveWebImage(const QImage& image, const QDateTime& now)
{
    if (image.isNull())
        return QString();
    // Hyphens separate the time because Windows forbids colons in file names. Without an AP mark,
    // hh runs from 00 to 23, so the names sort by time.
    return saveImage(image, QStringLiteral("webs/%1.png").arg(now.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss"))));
}

QString languageName(QLocale::Language language)
{
    if (language == QLocale::English)
        return QLocale::languageToString(QLocale::English);
    QString name = QLocale(language, QLocale::AnyTerritory).nativeLanguageName();
    if (name.startsWith(QLatin1String("U.S. ")))
        name.remove(0, 5);
    return name;
}

} // namespace TarnGui

// An Int stored under the role is not widened: it yields the fallback.
double TarnGui::doubleData(const TarnDataMap& data, int role, double fallback)
{
    const JivVariant value = data.data(role);
    return value.type() == JivVariant::Double ? value.value<double>() : fallback;
}

int TarnGui::intData(const TarnDataMap& data, int role, int fallback)
{
    const JivVariant value = data.data(role);
    return value.type() == JivVariant::Int ? value.value<int>() : fallback;
}

QString TarnGui::stringData(const TarnDataMap& data, int role, const QString& fallback)
{
    const JivVariant value = data.data(role);
    return value.type() == JivVariant::String ? value.value<QString>() : fallback;
}

// A missing or differently typed value gives the same empty list as a stored empty one, so callers
// cannot tell them apart.
QStringList TarnGui::stringListData(const TarnDataMap& data, int role)
{
    const JivVariant value = data.data(role);
    return value.type() == JivVariant::StringList ? value.value<QStringList>() : QStringList();
}
