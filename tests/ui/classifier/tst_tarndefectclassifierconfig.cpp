// The defect classifier's catalogue of measurements (with the engine's custom outputs),
// the unit texts, the editor each measurement gets and how it is set up in the metric and
// the imperial system, and the displays of a rule's alternatives.
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/tarn.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/keel/jivoperationptr.h"
#include "platform/keel/jivoutputsocket.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarndefectclassifierconfig.h"
#include "ui/classifier/tarnlanenumberselectiondialog.h"
#include "ui/classifier/tarnrangedialog.h"
#include "ui/classifier/tarnrangespinbox.h"
#include "ui/classifier/tarnshadeclassselectiondialog.h"

#include <QLabel>
#include <QTest>
#include <limits>
#include <memory>

namespace {

// Checks which measurements a TarnDefectClassifierConfig offers and which widgets it hands out for
// them. QTest calls init() before each test function and data row to connect a harness engine, and
// cleanup() afterwards to disconnect it. A test that needs a custom measure presets it on that
// engine first and only then constructs the config, because the outputs of the measure extend the
// catalogue. Unit cases construct the config under a swapped default locale. Editor and display
// cases go through a TarnOrTest, which feeds the widget and, after accept(), holds what the editor
// wrote.
constexpr double inf = std::numeric_limits<double>::infinity();
// The two locales share the language and differ in the measurement system, so a changed text in a
// case comes from the unit alone.
const QLocale metric(QLocale::English, QLocale::Ireland);
const QLocale imperial(QLocale::English, QLocale::UnitedStates);

// A custom measure with three outputs; the second has no display name.
class ThreeOutputMeasure : public JivDefaultOperation
{
    Q_OBJECT

public:
    // The order of these calls matters: socketProperty() tells the sockets apart by their index,
    // and the catalogue test expects them as roles 1500, 1501 and 1502 in the same order.
    ThreeOutputMeasure()
    {
        addSocket(new JivOutputSocket("gloss"));
        addSocket(new JivOutputSocket("streak"));
        addSocket(new JivOutputSocket("haze"));
    }
    // The tests look at the sockets only, so there is nothing to compute.
    void process() override {}
    // Answers by socket pointer, and only for "displayName". The invalid QVariant for the middle
    // socket is what makes the config fall back to the socket's own name, "streak".
    QVariant socketProperty(const JivSocket* socket, const char* name) const override
    {
        if (qstrcmp(name, "displayName") != 0)
            return QVariant();
        if (socket == outputAt(0))
            return QStringLiteral("Gloss level");
        if (socket == outputAt(2))
            return QStringLiteral("Haze");
        return QVariant();
    }
};

// Makes the configuration under a default locale, as a page built in that locale would.
std::unique_ptr<TarnDefectClassifierConfig> configIn(const QLocale& locale)
{
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // the next line replaces that default.
    const QLocale previous;
    QLocale::setDefault(locale);
    auto config = std::make_unique<TarnDefectClassifierConfig>(TarnApplicationFixture::pageServices());
    // The default locale is process-wide, so putting it back keeps one case from leaking into the
    // next. Callers use the config after this point and therefore test what it kept from its
    // construction.
    QLocale::setDefault(previous);
    return config;
}

// Searches all descendants and returns null if no box has that name. The callers dereference the
// result unchecked, so a renamed box shows up as a crash rather than a failed comparison.
TarnRangeSpinBox* spin(QWidget* dialog, const char* name)
{
    return dialog->findChild<TarnRangeSpinBox*>(QLatin1String(name));
}

// A null name matches every label, whatever its object name, which the lane display check below
// relies on.
QStringList labelTexts(QWidget* display, const QString& name)
{
    QStringList texts;
    for (const QLabel* label : display->findChildren<QLabel*>(name))
        texts.append(label->text());
    return texts;
}

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

class TstTarnDefectClassifierConfig : public QObject
{
    Q_OBJECT

public:
    // Keeps a reference only, so the fixture has to outlive the test object. main() ensures this
    // by declaring the fixture first.
    explicit TstTarnDefectClassifierConfig(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The single = is intended: it stores the engine and lets QVERIFY fail on a null pointer, in
    // which case QTest does not run the test function.
    void init() { QVERIFY(_engine = _fixture.connectHarnessEngine()); }
    void cleanup() { app()->disconnectFromServer(); }

    void catalogueHasTheBuiltInsThenTheCustomOutputs()
    {
        _engine->preset("customDefectMeasure", QVariant::fromValue(JivOperationPtr(new ThreeOutputMeasure)));
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        // The order is part of the expectation: 14 built-in roles, then one role from 1500 upwards
        // for each output. Role 5 stands at index 9, and 1006 and 1007 close the built-ins, so the
        // custom outputs start at index 14.
        const QList<int> roles{1000, 1001, 1002, 1003, 1004, 1005, 1008, 1009, 1010, 5, 1011, 1012, 1006, 1007,
                               1500, 1501, 1502};
        const QList<TarnMeasurementInfo> catalogue = config.measurements();
        // QCOMPARE returns from the function on a mismatch, which keeps at(i) in the loop within
        // both lists.
        QCOMPARE(catalogue.size(), roles.size());
        for (int i = 0; i < roles.size(); ++i) {
            QCOMPARE(catalogue.at(i).role(), roles.at(i));
            QVERIFY2(!catalogue.at(i).picture().isNull(), qPrintable(catalogue.at(i).name()));
        }
        QCOMPARE(catalogue.at(0).name(), QStringLiteral("Shade class"));
        QCOMPARE(catalogue.at(9).name(), QStringLiteral("Lane number"));
        QCOMPARE(catalogue.at(14).name(), QStringLiteral("Gloss level"));
        QCOMPARE(catalogue.at(15).name(), QStringLiteral("streak"));
        QCOMPARE(catalogue.at(16).name(), QStringLiteral("Haze"));
        // QPixmap has no comparison of its contents, so both pictures are turned into images,
        // which compare by pixels.
        const QImage custom = QPixmap(QStringLiteral(":/icons/custom")).toImage();
        QCOMPARE(catalogue.at(16).picture().toImage(), custom);
        QCOMPARE(config.findTitle(1501), QStringLiteral("streak"));
        // With outputs at 1500 to 1502, role 1503 is the first one without a measurement and gets
        // the fallback title.
        QCOMPARE(config.findTitle(1503), QStringLiteral("Unknown"));
        QCOMPARE(config.shadeClasses().size(), 3);
        QCOMPARE(config.shadeClasses().at(2).name(), QStringLiteral("Mixed"));
        QCOMPARE(config.shadeClasses().at(2).color(), QColor(Qt::gray));
    }

    // Covers both ways a preset can be of no use: a variant of another type, and one of the right
    // type that holds a null pointer. Either way the 14 built-ins remain and the three custom
    // entries are missing.
    void aCustomMeasureOfAnotherTypeAddsNothing()
    {
        _engine->preset("customDefectMeasure", QStringLiteral("not an operation"));
        QCOMPARE(TarnDefectClassifierConfig(TarnApplicationFixture::pageServices()).measurements().size(), 14);
        _engine->preset("customDefectMeasure", QVariant::fromValue(JivOperationPtr()));
        QCOMPARE(TarnDefectClassifierConfig(TarnApplicationFixture::pageServices()).measurements().size(), 14);
    }

    void unitTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("unit");
        QTest::newRow("metric area") << metric << 1003 << QStringLiteral("mm\u00b2");
        QTest::newRow("imperial area") << imperial << 1003 << QStringLiteral("in\u00b2");
        // Contrast is a percentage, so even the imperial locale must not turn it into a length.
        QTest::newRow("contrast") << imperial << 1001 << QStringLiteral("%");
        // A role without a unit gives an empty text. QString treats null and empty as equal, so
        // the config may return either.
        QTest::newRow("lane") << metric << 5 << QString();
        QTest::newRow("repeat count") << metric << 1006 << QString();
        QTest::newRow("aspect ratio") << imperial << 1008 << QString();
        QTest::newRow("metric length") << metric << 1002 << QStringLiteral("mm");
        QTest::newRow("imperial distance") << imperial << 1011 << QStringLiteral("in");
        // Custom outputs take the unit of a length, here inches.
        QTest::newRow("custom") << imperial << 1500 << QStringLiteral("in");
        // The United Kingdom reads metric, as the system always did there.
        QTest::newRow("united kingdom") << QLocale(QLocale::English, QLocale::UnitedKingdom) << 1002
                                        << QStringLiteral("mm");
    }
    void unitTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, role);
        QFETCH(QString, unit);
        QCOMPARE(configIn(locale)->unitString(role), unit);
    }

    void rangeEditorsAreSetUpForTheirUnit_data()
    {
        // QTest requires each streamed value to have exactly the type of its column, hence 0.0 and
        // 1.0 instead of 0 and 1. Plain literals fit the QString columns because QTest converts
        // them, reading them as UTF-8.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("description");
        QTest::newRow("metric diameter") << metric << 1002 << "Diameter (mm)" << 2 << 0.01 << 0.0 << 999999.0 << 1.0
                                         << "Diameter description";
        // Values are stored in millimetres and shown in inches, so the scale is 25.4. The larger
        // unit also gets two more decimals and a coarser step than the metric editor's 0.01 mm
        // would suggest: 0.001 in is 0.0254 mm.
        QTest::newRow("imperial diameter") << imperial << 1002 << "Diameter (in)" << 4 << 0.001 << 0.0 << 999999.0
                                           << 25.4 << "Diameter description";
        QTest::newRow("metric area") << metric << 1003 << "Area (mm\u00b2)" << 2 << 0.01 << 0.0 << 999999.0 << 1.0
                                     << "Area description";
        // An area needs the square of the length factor: 25.4 * 25.4 = 645.16 square millimetres
        // to the square inch.
        QTest::newRow("imperial area") << imperial << 1003 << "Area (in\u00b2)" << 4 << 0.001 << 0.0 << 999999.0
                                       << 645.16 << "Area description";
        // Contrast keeps scale 1 in the imperial system and is the one row with an upper limit of
        // its own, 400 instead of 999999.
        QTest::newRow("imperial contrast") << imperial << 1001 << "Contrast (%)" << 1 << 1.0 << 0.0 << 400.0 << 1.0
                                           << "Contrast description";
        // No decimals and a step of 1 allow whole numbers only, and the minimum is 3 instead of 0.
        QTest::newRow("imperial repeat count") << imperial << 1006 << "Repeat count" << 0 << 1.0 << 3.0 << 999999.0
                                               << 1.0 << "Repeat count description";
        // Without a unit the title has no brackets and the scale stays 1, yet the decimals and the
        // step are those of the imperial system.
        QTest::newRow("imperial aspect ratio") << imperial << 1008 << "Aspect ratio" << 4 << 0.001 << 0.0 << 999999.0
                                               << 1.0 << "";
        QTest::newRow("metric repeat distance") << metric << 1007 << "Repeat distance (mm)" << 2 << 0.01 << 0.0
                                                << 999999.0 << 1.0 << "Repeat distance description";
        QTest::newRow("imperial lane edge") << imperial << 1012 << "Distance to right lane edge (in)" << 4 << 0.001
                                            << 0.0 << 999999.0 << 25.4 << "";
        // Role 1400 is not in the catalogue. It still gets a range editor, set up like a metric
        // length and titled with the fallback name.
        QTest::newRow("unknown role") << metric << 1400 << "Unknown (mm)" << 2 << 0.01 << 0.0 << 999999.0 << 1.0 << "";
    }
    void rangeEditorsAreSetUpForTheirUnit()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, role);
        QFETCH(QString, title);
        QFETCH(int, decimals);
        QFETCH(double, step);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, scale);
        QFETCH(QString, description);
        // The editor refers to the config and writes to the test. Both are declared before it, so
        // they are destroyed after it.
        auto config = configIn(locale);
        TarnOrTest test;
        std::unique_ptr<TarnDialog> editor(config->createEditor(role, &test, nullptr, QPoint(), TarnDialog::Center));
        auto* range = qobject_cast<TarnRangeDialog*>(editor.get());
        QVERIFY(range);
        QCOMPARE(range->title(), title);
        QCOMPARE(range->scale(), scale);
        QCOMPARE(range->field(), role);
        QCOMPARE(range->description(), description);
        QCOMPARE(range->classifierConfig(), config.get());
        // An empty test opens the editor with a single row, so each name finds exactly one box.
        for (const char* name : {"_pspnMin", "_pspnMax"}) {
            TarnRangeSpinBox* box = spin(range, name);
            QCOMPARE(box->decimals(), decimals);
            QCOMPARE(box->singleStep(), step);
            QCOMPARE(box->minimum(), minimum);
            QCOMPARE(box->maximum(), maximum);
        }
        // The new row: the minimum and an open end, stored with the editor's scale.
        QCOMPARE(spin(range, "_pspnMin")->value(), minimum);
        QCOMPARE(spin(range, "_pspnMax")->text(), QStringLiteral("∞"));
        // One above the minimum, because a limit of 0 would be stored as 0 under any scale. The
        // imperial diameter now has to store 1 * 25.4 = 25.4, the repeat count (3 + 1) * 1 = 4.
        spin(range, "_pspnMin")->setValue(minimum + 1.0);
        range->accept();
        QCOMPARE(test.testCount(), 1);
        const auto* stored = static_cast<const TarnRangeTest*>(test.testAt(0));
        QCOMPARE(stored->field(), role);
        QCOMPARE(stored->lowLimit(), (minimum + 1.0) * scale);
        // The open end has to be stored as infinity, not as the box's maximum of 999999 times the
        // scale.
        QCOMPARE(stored->highLimit(), inf);
        if (role == 1002 && locale == imperial)
            GuiScreenshot::save(range, QStringLiteral("tarnrangedialog-imperial-diameter"));
    }

    void laneAndShadeGetToggleGrids()
    {
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        TarnOrTest lanes;
        lanes.addTest(new TarnExactMatchTest(Tarn::LaneIndexRole, 2.0));
        std::unique_ptr<TarnDialog> laneEditor(config.createEditor(5, &lanes, nullptr, QPoint(), TarnDialog::Center));
        auto* laneDialog = qobject_cast<TarnLaneNumberSelectionDialog*>(laneEditor.get());
        QVERIFY(laneDialog);
        QCOMPARE(laneDialog->title(), QStringLiteral("Lane number"));
        // The stored value 2.0 is matched with the id of a button, so lane 2 opens checked.
        QCOMPARE(laneDialog->selectedIds(), QList<int>{2});

        TarnOrTest shades;
        shades.addTest(new TarnExactMatchTest(Tarn::DefectShadeClassRole, 1.0));
        std::unique_ptr<TarnDialog> shadeEditor(config.createEditor(1000, &shades, nullptr, QPoint(), TarnDialog::Center));
        auto* shadeDialog = qobject_cast<TarnShadeClassSelectionDialog*>(shadeEditor.get());
        QVERIFY(shadeDialog);
        QCOMPARE(shadeDialog->title(), QStringLiteral("Shade class"));
        const QList<TarnPushButton*> buttons = shadeDialog->buttons();
        QCOMPARE(buttons.size(), 3);
        // The button ids are the positions of the classes: Dark comes first, and the button at
        // position 2 has id 2. The stored value 1.0 therefore checks the middle button.
        QCOMPARE(qobject_cast<TarnClassInfoButton*>(buttons.at(0))->classInfo().name(), QStringLiteral("Dark"));
        QCOMPARE(buttons.at(2)->id(), 2);
        QCOMPARE(shadeDialog->selectedIds(), QList<int>{1});
        GuiScreenshot::save(shadeDialog, QStringLiteral("tarnshadeclassselectiondialog"));
    }

    void displaysShowTheAlternatives_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QList<double>>("values");   // exact-match values, or low/high pairs
        QTest::addColumn<QStringList>("texts");
        // The expected texts come from the formatting function itself, so the range rows test how
        // the display puts its parts together and not how a number is written.
        const QString zeroMm = TarnGui::measurementToString(1002, 0.0);
        const QString twoMm = TarnGui::measurementToString(1002, 2.5);
        // 3.7 is cut to 3, not rounded to 4. All lanes share one label, so three values give a
        // single text.
        QTest::newRow("lanes truncate and join") << 5 << QList<double>{1.0, 3.7, 7.0} << QStringList{"1, 3, 7"};
        QTest::newRow("lane NaN skipped") << 5 << QList<double>{std::nan(""), 2.0} << QStringList{"2"};
        QTest::newRow("open range") << 1002 << QList<double>{0.0, inf} << QStringList{zeroMm + " - ∞"};
        // The four values are two pairs, 0 to 2.5 and 2.5 to infinity, and each pair gets a label
        // of its own.
        QTest::newRow("two ranges") << 1002 << QList<double>{0.0, 2.5, 2.5, inf}
                                    << QStringList{zeroMm + " - " + twoMm, twoMm + " - ∞"};
        QTest::newRow("contrast") << 1001 << QList<double>{10.0, 20.0} << QStringList{"10.0 % - 20.0 %"};
        QTest::newRow("shade mixed") << 1000 << QList<double>{2.0} << QStringList{"Mixed"};
        // The three shade classes have the indices 0 to 2, so 3 is the first value without a
        // class.
        QTest::newRow("shade out of range") << 1000 << QList<double>{3.0} << QStringList{"Unknown"};
        // Converting NaN or 1e300 to int is undefined in C++, so this row and the next need the
        // value checked before it is used as an index.
        QTest::newRow("shade NaN") << 1000 << QList<double>{std::nan("")} << QStringList{"Unknown"};
        QTest::newRow("shade huge") << 1000 << QList<double>{1e300} << QStringList{"Unknown"};
    }
    void displaysShowTheAlternatives()
    {
        QFETCH(int, role);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, texts);
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        TarnOrTest test;
        // Only lanes and shade classes use exact matches. For the other roles the loop takes two
        // values at a time, so their rows must hold an even number of values.
        const bool ranges = role != 5 && role != 1000;
        for (int i = 0; i < values.size(); i += ranges ? 2 : 1) {
            if (ranges)
                test.addTest(new TarnRangeTest(role, values.at(i), values.at(i + 1)));
            else
                test.addTest(new TarnExactMatchTest(role, values.at(i)));
        }
        std::unique_ptr<QWidget> display(config.createDisplay(role, &test));
        QVERIFY(display);
        QCOMPARE(display->objectName(), QStringLiteral("displayWidget"));
        QCOMPARE(labelTexts(display.get(), QStringLiteral("displayTitle")), QStringList{config.findTitle(role)});
        if (role == 5) {
            // The null name collects every label including the title, which is then removed. What
            // remains are the lane texts, whatever their labels are called.
            QStringList all = labelTexts(display.get(), QString());
            all.removeAll(config.findTitle(role));
            QCOMPARE(all, texts);
        } else {
            QCOMPARE(labelTexts(display.get(), QStringLiteral("displayValue")), texts);
        }
        // Four values occur only in the row with two ranges, so just one row writes the image.
        if (role == 1002 && values.size() == 4) {
            display->resize(160, 90);
            GuiScreenshot::save(display.get(), QStringLiteral("tarndefectclassifierconfig-display"));
        }
    }

    void namesAreThoseOfTheLanguageAtConstruction()
    {
        // The language has to be set before the construction, since the names are expected to be
        // fixed there.
        app()->setLanguage(QLocale::German);
        TarnDefectClassifierConfig german(TarnApplicationFixture::pageServices());
        // Switched back before the first check, for two reasons: the names must survive the
        // change, and a failed QCOMPARE leaves the function at once, which would otherwise leave
        // German set for later tests.
        app()->setLanguage(QLocale::English);
        QCOMPARE(german.findTitle(1002), QStringLiteral("Durchmesser"));
        QCOMPARE(german.shadeClasses().at(0).name(), QStringLiteral("Dunkel"));
        QCOMPARE(TarnDefectClassifierConfig(TarnApplicationFixture::pageServices()).findTitle(1002), QStringLiteral("Diameter"));
    }

    void aMeasurementWithoutANameHasNoDisplay()
    {
        // Both overrides are needed, because a missing display name alone falls back to the socket
        // name. A local class cannot have Q_OBJECT, so it goes without.
        class Unnamed : public ThreeOutputMeasure
        {
        public:
            QVariant socketProperty(const JivSocket*, const char*) const override { return QVariant(); }
            QString socketName(const JivSocket*) const override { return QString(); }
        };
        _engine->preset("customDefectMeasure", QVariant::fromValue(JivOperationPtr(new Unnamed)));
        TarnDefectClassifierConfig config(TarnApplicationFixture::pageServices());
        TarnOrTest test;
        QVERIFY(config.findTitle(1500).isEmpty());
        // Role 1500 is in the catalogue but its title is empty, which gives no display at all.
        // Role 1400 below is not in the catalogue and still gets one, titled "Unknown".
        QVERIFY(!config.createDisplay(1500, &test));
        std::unique_ptr<QWidget> unknown(config.createDisplay(1400, &test));
        QCOMPARE(labelTexts(unknown.get(), QStringLiteral("displayTitle")), QStringList{"Unknown"});
    }

private:
    TarnApplicationFixture& _fixture;
    // Set anew by init() before each test function and data row.
    HarnessEngine* _engine = nullptr;
};

// The fixture comes first because widgets and pixmaps need a running application, and it is
// destroyed last.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectClassifierConfig test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectclassifierconfig.moc"
