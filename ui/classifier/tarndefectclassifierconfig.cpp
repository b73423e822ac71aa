/*
 * Supplies what the rule editor needs to know about defects: the catalogue of measurements and,
 * for a given role, an editor dialog and a widget that shows the tested values. The constructor
 * builds the catalogue and the shade classes; later calls look entries up by role. Both position
 * and role matter: position pairs a measurement with its picture and a shade with its value, while
 * role selects title, unit and kind of editor. The unit system is chosen with the catalogue and
 * shared by unitString() and createEditor(), which keeps shown units and scales in agreement.
 */
#include "ui/classifier/tarndefectclassifierconfig.h"

#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/tarn.h"
#include "core/tarnunits.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivoperation.h"
#include "platform/keel/jivoperationptr.h"
#include "platform/keel/jivoutputsocket.h"
#include "ui/classifier/tarnexactmatchvalue.h"
#include "ui/classifier/tarnlanenumberselectiondialog.h"
#include "ui/classifier/tarnrangedialog.h"
#include "ui/classifier/tarnshadeclassselectiondialog.h"
#include "gui/application/tarnengineinterface.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Pictures by catalogue position; every custom measurement takes the last one.
const char* const pictures[] = {":/icons/graylevel", ":/icons/contrast", ":/icons/diameter", ":/icons/area",
                                ":/icons/width", ":/icons/length", ":/icons/aspectratio",
                                ":/icons/distancetoleftproductedge", ":/icons/distancetorightproductedge",
                                ":/icons/lanenumber", ":/icons/distancetoleftlaneedge",
                                ":/icons/distancetorightlaneedge", ":/icons/repeatcount", ":/icons/repeatdistance",
                                ":/icons/custom"};
// Computed from the array, so the limit used in buildCatalogue() follows when a picture is added.
// The custom picture has to stay last.
constexpr int pictureCount = int(sizeof(pictures) / sizeof(pictures[0]));

// How a range editor of one role shows its values; unset fields keep the unit
// system's defaults.
struct RangeSetup
{
    double minimum = 0.0;
    double maximum = 999999.0;
    // A negative value here and in the next two fields means not set. createEditor() accepts
    // decimals from 0 upwards, since 0 decimals is a real choice, but takes a step or scale only
    // above 0.
    int decimals = -1;
    double singleStep = -1.0;
    double scale = -1.0;
};

QLabel* displayLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

} // namespace

TarnDefectClassifierConfig::TarnDefectClassifierConfig(const TarnPageServices& services)
    : TarnRuleClassifierConfig(QStringLiteral("defect"), services)
{
    buildCatalogue();
    _lstShadeClasses.clear();
    const QStringList names = shadeNames();
    // Needs one colour per entry of shadeNames(), because the loop runs over the names and indexes
    // this array without a check.
    const QColor colors[] = {QColor(Qt::black), QColor(Qt::white), QColor(Qt::gray)};
    for (int i = 0; i < names.size(); ++i) {
        TarnClassInfo info;
        info.setName(names.at(i));
        info.setColor(colors[i]);
        _lstShadeClasses.append(info);
    }
}

// The position is the shade's value in a test: displayText() uses the value as an index, so 0 is
// Dark, 1 is Light and 2 is Mixed. Reordering the names would change what existing tests mean.
QStringList TarnDefectClassifierConfig::shadeNames()
{
    return {tr("Dark"), tr("Light"), tr("Mixed")};
}

// Renames entries in place, leaving roles, pictures and colours alone. Measurements are matched by
// role, so one whose role is not built in, such as a custom measurement of the engine, keeps its
// name.
void TarnDefectClassifierConfig::retranslate()
{
    const QList<QPair<QString, int>> builtIn = builtInMeasurements();
    for (TarnMeasurementInfo& info : _lstMeasurements) {
        for (const auto& entry : builtIn) {
            if (entry.second == info.role())
                info.setName(entry.first);
        }
    }
    const QStringList names = shadeNames();
    for (int i = 0; i < _lstShadeClasses.size() && i < names.size(); ++i)
        _lstShadeClasses[i].setName(names.at(i));
}

// Names are translated at the time of the call, which is why retranslate() asks again. The order
// has to follow the pictures array: Lane number is entry 9 and takes pictures[9]. A new
// measurement therefore needs its picture at the same position.
QList<QPair<QString, int>> TarnDefectClassifierConfig::builtInMeasurements()
{
    return {
        {tr("Shade class"), Tarn::DefectShadeClassRole},
        {tr("Contrast"), Tarn::DefectContrastRole},
        {tr("Diameter"), Tarn::DefectDiameterRole},
        {tr("Area"), Tarn::DefectAreaRole},
        {tr("Width"), Tarn::DefectWidthRole},
        {tr("Length"), Tarn::DefectLengthRole},
        {tr("Aspect ratio"), Tarn::AspectRatioRole},
        {tr("Distance to left product edge"), Tarn::DistanceToLeftProductEdgeRole},
        {tr("Distance to right product edge"), Tarn::DistanceToRightProductEdgeRole},
        {tr("Lane number"), Tarn::LaneIndexRole},
        {tr("Distance to left lane edge"), Tarn::DistanceToLeftLaneEdgeRole},
        {tr("Distance to right lane edge"), Tarn::DistanceToRightLaneEdgeRole},
        {tr("Repeat count"), Tarn::RepetitionCountRole},
        {tr("Repeat distance"), Tarn::RepetitionDistanceRole},
    };
}

// Lists the built-in measurements first and then one per output of the engine's custom measure
// operation. Entries are appended without clearing the list, so this is meant to run once per
// object.
void TarnDefectClassifierConfig::buildCatalogue()
{
    // Taken from the default locale; retranslate() does not read it again, so a change of language
    // leaves the units as they are.
    _bMetric = !Tarn::usesImperialUnits(QLocale());
    QList<QPair<QString, int>> entries = builtInMeasurements();
    if (QObject* engine = this->engine()) {
        // Stays invalid when reading the property throws. It then fails the type test below, and
        // the catalogue holds just the built-in entries.
        QVariant value;
        try {
            value = engine->property(TarnEngine::customDefectMeasure);
        } catch (const JivException&) {
            // A remote engine that cannot be read offers no custom measurements.
        }
        // The stored type must match exactly; a value that could merely be converted is ignored.
        // The pointer inside may still be null and is tested separately.
        if (value.metaType() == QMetaType::fromType<JivOperationPtr>()) {
            const JivOperationPtr measure = value.value<JivOperationPtr>();
            if (measure) {
                const QList<JivOutputSocket*> outputs = measure->outputs();
                for (int i = 0; i < outputs.size(); ++i) {
                    QString name = measure->socketProperty(outputs.at(i), "displayName").toString();
                    if (name.isEmpty())
                        name = measure->socketName(outputs.at(i));
                    // The role comes from the output's position: the third output gets
                    // FirstCustomDefectMeasurementRole + 2. Tests refer to that number, so a
                    // different output order makes them refer to other measurements.
                    entries.append({name, Tarn::FirstCustomDefectMeasurementRole + i});
                }
            }
        }
    }
    for (int i = 0; i < entries.size(); ++i) {
        TarnMeasurementInfo info;
        info.setName(entries.at(i).first);
        info.setRole(entries.at(i).second);
        // The 14 built-in entries use pictures 0 to 13. The first custom one is at index 14, the
        // last picture; the next, at 15, is held at 14 by qMin().
        info.setPicture(QPixmap(QLatin1String(pictures[qMin(i, pictureCount - 1)])));
        _lstMeasurements.append(info);
    }
}

// An empty string means no unit, and createEditor() then adds no brackets to the title. Roles
// without a case of their own, custom measurements included, are treated as lengths.
QString TarnDefectClassifierConfig::unitString(int role) const
{
    switch (role) {
    case Tarn::DefectAreaRole:
        return _bMetric ? QStringLiteral("mm\u00b2") : QStringLiteral("in\u00b2");
    case Tarn::DefectContrastRole:
        return QStringLiteral("%");
    case Tarn::LaneIndexRole:
    case Tarn::RepetitionCountRole:
    case Tarn::AspectRatioRole:
        return QString();
    default:
        return _bMetric ? QStringLiteral("mm") : QStringLiteral("in");
    }
}

// A role missing from the catalogue gives a translated "Unknown" and not an empty string, for
// example when a rule tests a custom measurement the engine did not offer.
QString TarnDefectClassifierConfig::findTitle(int role) const
{
    for (const TarnMeasurementInfo& info : _lstMeasurements) {
        if (info.role() == role)
            return info.name();
    }
    return tr("Unknown");
}

// Shade class and lane number are picked from discrete values and return early with their own
// dialogs. The remaining roles share one range dialog: the switch fills in what is special about a
// role, and the unit system supplies whatever it left unset.
TarnDialog* TarnDefectClassifierConfig::createEditor(int role, TarnOrTest* test, TarnDialog* parent,
                                                     const QPoint& point, TarnDialog::TargetPosition position)
{
    QString title = findTitle(role);
    if (role == Tarn::DefectShadeClassRole) {
        auto* dialog = new TarnShadeClassSelectionDialog(test, this, point, position, parent);
        dialog->setTitle(title);
        dialog->setButtons(TarnClassInfoButton::createButtons(_lstShadeClasses));
        return dialog;
    }
    if (role == Tarn::LaneIndexRole) {
        auto* dialog = new TarnLaneNumberSelectionDialog(test, this, point, position, parent);
        dialog->setTitle(title);
        return dialog;
    }
    const QString unit = unitString(role);
    if (!unit.isEmpty())
        title += QStringLiteral(" (%1)").arg(unit);

    RangeSetup setup;
    QString description;
    switch (role) {
    case Tarn::DefectContrastRole:
        description = tr("Contrast description");
        // In order: minimum, maximum, decimals, step and scale. The scale of 1 is given outright
        // because a percentage has no length unit; left unset, it would become 25.4 with imperial
        // units.
        setup = {0.0, 400.0, 1, 1.0, 1.0};
        break;
    case Tarn::DefectDiameterRole:
        description = tr("Diameter description");
        break;
    case Tarn::DefectAreaRole:
        description = tr("Area description");
        // An area scales with the square of the length factor: 25.4 * 25.4 = 645.16 square
        // millimetres per square inch.
        setup.scale = _bMetric ? 1.0 : 645.16;
        break;
    case Tarn::DefectWidthRole:
        description = tr("Width description");
        break;
    case Tarn::DefectLengthRole:
        description = tr("Length description");
        break;
    case Tarn::RepetitionCountRole:
        description = tr("Repeat count description");
        // Repeats are whole numbers, hence 0 decimals and a step of 1 in both unit systems, and
        // the lowest limit offered is 3.
        setup = {3.0, 999999.0, 0, 1.0, 1.0};
        break;
    case Tarn::RepetitionDistanceRole:
        description = tr("Repeat distance description");
        break;
    case Tarn::AspectRatioRole:
        // A ratio is the same in both unit systems, so only the scale is fixed; decimals and step
        // still follow the unit system.
        setup.scale = 1.0;
        break;
    default:
        break;
    }
    // Values from the switch win over the defaults. With imperial units an area gets 4 decimals
    // and a step of 0.001 from here but keeps its own scale of 645.16, while a width also takes
    // the default scale of 25.4.
    const int decimals = setup.decimals >= 0 ? setup.decimals : (_bMetric ? 2 : 4);
    const double singleStep = setup.singleStep > 0.0 ? setup.singleStep : (_bMetric ? 0.01 : 0.001);
    const double scale = setup.scale > 0.0 ? setup.scale : (_bMetric ? 1.0 : 25.4);

    auto* dialog = new TarnRangeDialog(role, test, this, point, position, parent, scale);
    dialog->setTitle(title);
    dialog->setDesription(description);
    dialog->setMin(setup.minimum);
    dialog->setMax(setup.maximum);
    dialog->setDecimals(decimals);
    dialog->setSingleStep(singleStep);
    return dialog;
}

QString TarnDefectClassifierConfig::displayText(int role, const TarnClassificationTest* test) const
{
    // The cast is unchecked and rests on type() alone: 3 has to mean a TarnRangeTest, as 2 has to
    // mean a TarnExactMatchTest further down.
    if (test && test->type() == 3) {
        const auto* range = static_cast<const TarnRangeTest*>(test);
        const auto text = [role](double value) { return TarnGui::measurementToString(role, value); };
        // Only positive infinity, a range without upper limit, is shown as a sign; other limits go
        // through the same formatting as the low one.
        const QString high = std::isinf(range->highLimit()) && range->highLimit() > 0 ? tr("∞") : text(range->highLimit());
        return QStringLiteral("%1 - %2").arg(text(range->lowLimit()), high);
    }
    if (test && test->type() == 2 && role == Tarn::DefectShadeClassRole) {
        const std::optional<int> shade = TarnExactMatchValue::truncated(static_cast<const TarnExactMatchTest*>(test)->value());
        // The value is an index into the shade classes: 1 gives the second name, while -1 or 3
        // falls through to "Unknown".
        if (shade && *shade >= 0 && *shade < _lstShadeClasses.size())
            return _lstShadeClasses.at(*shade).name();
    }
    return tr("Unknown");
}

// Builds a title with the tested values below it. Returns null when the catalogue entry has an
// empty name, so the caller has to expect that.
QWidget* TarnDefectClassifierConfig::createDisplay(int role, TarnOrTest* test)
{
    const QString title = findTitle(role);
    if (title.isEmpty())
        return nullptr;
    auto* display = new QWidget;
    display->setObjectName(QStringLiteral("displayWidget"));
    display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(display);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QLabel* titleLabel = displayLabel(title);
    titleLabel->setObjectName(QStringLiteral("displayTitle"));
    titleLabel->setWordWrap(true);
    layout->addWidget(titleLabel, 0);

    auto* values = new QWidget;
    values->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* valueLayout = new QVBoxLayout(values);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->setSpacing(0);
    // A null test counts as one without children: the title still appears, with no values under
    // it.
    const QList<TarnClassificationTest*> children = test ? test->tests() : QList<TarnClassificationTest*>();
    if (role == Tarn::LaneIndexRole) {
        QStringList lanes;
        for (const TarnClassificationTest* child : children) {
            // Children that are no exact match are left out of the lane list, whereas the other
            // branch gives a child it cannot describe a line saying "Unknown".
            if (!child || child->type() != 2)
                continue;
            const std::optional<int> lane = TarnExactMatchValue::truncated(static_cast<const TarnExactMatchTest*>(child)->value());
            if (lane)
                lanes.append(QString::number(*lane));
        }
        // Lanes share one wrapping label, so tests for 2 and 5 read "2, 5"; other measurements get
        // a label per child.
        QLabel* label = displayLabel(lanes.join(QStringLiteral(", ")));
        label->setWordWrap(true);
        valueLayout->addWidget(label);
    } else {
        for (const TarnClassificationTest* child : children) {
            QLabel* label = displayLabel(displayText(role, child));
            label->setObjectName(QStringLiteral("displayValue"));
            valueLayout->addWidget(label);
        }
    }
    // The stretch of 1 against the title's 0 gives spare height to the values.
    layout->addWidget(values, 1);
    return display;
}
