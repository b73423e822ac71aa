// The calibration page against the harness engine: the calibration arithmetic in tables,
// then what each accepted dialog writes to the engine, the inputs it refuses (with a
// message and no write), Reset, the markers and the refresh of the current speed.
#include "gui/application/tarnapplication.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/pages/tarncalibration.h"
#include "ui/pages/tarncalibrationpage.h"
#include "ui/pages/tarnexposure.h"

#include <QDialog>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

using Writes = QList<HarnessEngine::PropertyWrite>;

// The engine settings a test starts from, with defaults that agree with one another: 1 m/s over
// pixels of 0.5 mm is 2000 lines/s, hence an exposurePeriod of 500 us and, at 2000 encoder
// pulses/s, a triggerRate of 1.0. A test changes the fields it cares about and passes the whole to
// presetCamera().
struct Camera
{
    bool freeRun = true;
    double pixelWidth = 0.5;
    double pixelLength = 0.5;
    double maximumSpeed = 3.0; // m/s: 180 m/min, pixels of at least 0.316 mm
    double currentSpeed = 1.0; // m/s
    double encoderPulseFrequency = 2000.0;
    int exposurePeriod = 500;
    double triggerRate = 1.0;
    int cameraType = 0;
    int exposureTime = 100;
    int edgeSafetyMargin = 20;
};

// Types the value into the dialog's first spin box and presses OK.
std::function<void(QDialog*)> enter(double value)
{
    // value is captured by copy because the lambda runs later, once the dialog is open, when
    // enter() has already returned.
    return [value](QDialog* dialog) {
        // QDoubleSpinBox clamps to its range, so a value outside the dialog's limits arrives as
        // the nearest one allowed.
        dialog->findChild<QDoubleSpinBox*>()->setValue(value);
        dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->click();
    };
}

void pressOk(QDialog* dialog)
{
    dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->click();
}

} // namespace

// The calibration tests share one path: presetCamera() fills the engine, the page is constructed
// on it, runDialog() clicks a calibration button and answers the modal dialog, and the test
// compares the engine's recorded writes, in order, with the expected list. The engine holds speeds
// in m/s and calibrationValues() in m/min, which explains the factor of 60 throughout.
class TestTarnCalibrationPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnCalibrationPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("calibration"),
                 TarnPageDescriptor("calibration", "Calibration", 500, "TarnCalibrationPage"));
    }

    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
    }
    void cleanup()
    {
        _fixture.application().disconnectFromServer();
        // Undoes the United States locale of the feet per minute row. It stands here because a
        // failed check leaves the test function early, while cleanup() still runs.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Ireland));
    }

    void calibrationArithmetic()
    {
        using namespace TarnCalibration;
        // 300 m/min at 9500 lines/s: 5000 mm/s / 9500.
        QCOMPARE(pixelLengthMinimum(300.0, 9500), 5000.0 / 9500.0);
        // With a trigger frequency of 0 the limit of 9500 lines/s is used, so there is no division
        // by zero.
        QCOMPARE(pixelLengthMinimum(300.0, 0), 5000.0 / 9500.0);
        // 0.01 m/min would give about 0.00002 mm, which is raised to the floor of 0.001 mm.
        QCOMPARE(pixelLengthMinimum(0.01, 9500), 0.001);
        // 120 m/min over 0.5 mm pixels: 4000 lines/s.
        QCOMPARE(exposurePeriod(120.0, 0.5), std::optional<int>(250));
        // 10000 lines/s would need 100 us, but the period is held at 105 us, that of 9500 lines/s.
        QCOMPARE(exposurePeriod(300.0, 0.5), std::optional<int>(105));
        QCOMPARE(exposurePeriod(0.0, 0.5), std::nullopt);
        QCOMPARE(exposurePeriod(120.0, 0.0), std::nullopt);
        // The rate is lines per encoder pulse: 4000 lines/s over 2000 pulses/s.
        QCOMPARE(triggerRate(120.0, 0.5, 2000.0), std::optional<double>(2.0));
        QCOMPARE(triggerRate(120.0, 0.5, 0.0), std::nullopt);
        QCOMPARE(triggerRate(0.0, 0.5, 2000.0), std::nullopt);
        QCOMPARE(rescaledExposurePeriod(250, 0.5, 1.0), std::optional<int>(500));
        // The period scales with the pixel length: 250 * 0.1 / 0.5 is 50 us, which is again raised
        // to 105.
        QCOMPARE(rescaledExposurePeriod(250, 0.5, 0.1), std::optional<int>(105));
        QCOMPARE(rescaledExposurePeriod(0, 0.5, 1.0), std::nullopt);
        QCOMPARE(rescaledExposurePeriod(250, 0.0, 1.0), std::nullopt);
        // The trigger rate scales the other way: pixels twice as long need half as many lines, 2.0
        // * 0.5 / 1.0.
        QCOMPARE(rescaledTriggerRate(2.0, 0.5, 1.0), std::optional<double>(1.0));
        QCOMPARE(rescaledTriggerRate(0.0, 0.5, 1.0), std::nullopt);
        QCOMPARE(pixelSize(0.0), 0.001);
        // One line period at 1 m/s over 0.5 mm pixels; no period without a speed.
        QCOMPARE(TarnExposure::maximum(1, 1.0, 0.5), 500);
        QCOMPARE(TarnExposure::maximum(0, 1.0, 0.5), 1000000);
        QCOMPARE(TarnExposure::maximum(1, 0.0, 0.5), 1000000);
        QCOMPARE(TarnExposure::maximum(1, -1.0, 0.5), 1000000);
    }

    // Rows in free run expect a period, the encoder row a rate. 120 m/min is 2000 mm/s, or 4000
    // lines/s over 0.5 mm: 250 us, or 2 lines per pulse at 2000 pulses/s. 400 m/min would need 75
    // us, so the period stops at 105 us while the shown speed remains 400.
    void currentSpeedCalibration_data()
    {
        QTest::addColumn<bool>("freeRun");
        QTest::addColumn<double>("encoder");
        QTest::addColumn<double>("entered");
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<double>("shownSpeed");
        QTest::newRow("free run") << true << 0.0 << 120.0 << false << Writes{{"exposurePeriod", 250}} << 120.0;
        QTest::newRow("encoder") << false << 2000.0 << 120.0 << false << Writes{{"triggerRate", 2.0}} << 120.0;
        // Above the maximum of 180 m/min: the maximum is raised first.
        QTest::newRow("above the maximum") << true << 0.0 << 400.0 << false
                                           << Writes{{"maximumSpeed", 400.0 / 60.0}, {"exposurePeriod", 105}}
                                           << 400.0;
        // 100 ft/min = 30.48 m/min = 508 mm/s, 1016 lines/s.
        QTest::newRow("feet per minute") << true << 0.0 << 100.0 << true << Writes{{"exposurePeriod", 984}} << 30.48;
    }

    void currentSpeedCalibration()
    {
        QFETCH(bool, freeRun);
        QFETCH(double, encoder);
        QFETCH(double, entered);
        QFETCH(bool, imperial);
        // The locale decides whether the entered number is taken as feet or metres per minute, so
        // it is set before the page and its dialog exist.
        if (imperial)
            QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Camera camera;
        camera.freeRun = freeRun;
        camera.encoderPulseFrequency = encoder;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QVERIFY(_engine->writes().isEmpty());
        QVERIFY(runDialog(page, "_pbtnWebSpeed", enter(entered)));
        QTEST(_engine->writes(), "writes");
        QFETCH(double, shownSpeed);
        // calibrationValues() holds m/min whatever the locale: 100 entered in ft/min appears as
        // 30.48.
        QCOMPARE(page.calibrationValues().value(QStringLiteral("currentSpeed")).toDouble(), shownSpeed);
        QVERIFY(button(page, "_pbtnReset")->isEnabled());
        // The button must not stay checked once its dialog is done, or the page would still look
        // as if it were calibrating.
        QVERIFY(!button(page, "_pbtnWebSpeed")->isChecked());
    }

    void refusedCurrentSpeedWritesNothing_data()
    {
        QTest::addColumn<bool>("freeRun");
        QTest::addColumn<double>("encoder");
        QTest::addColumn<double>("pixelLength");
        QTest::addColumn<double>("entered");
        QTest::addColumn<QString>("message");
        const QString speed = QStringLiteral("The current speed was not calibrated: the speed must be above 0.");
        QTest::newRow("free run, standing") << true << 0.0 << 0.5 << 0.0 << speed;
        QTest::newRow("encoder, standing") << false << 2000.0 << 0.5 << 0.0 << speed;
        // 400 m/min exceeds the maximum of 180, which would otherwise be raised first. As the test
        // expects no write at all, the check for pulses has to come before that write.
        QTest::newRow("encoder without pulses")
            << false << 0.0 << 0.5 << 400.0
            << QStringLiteral("The current speed was not calibrated: the pulse encoder sends no pulses.");
        QTest::newRow("no pixel length")
            << true << 0.0 << 0.0 << 120.0
            << QStringLiteral("The current speed was not calibrated: the engine reports no pixel length.");
    }

    void refusedCurrentSpeedWritesNothing()
    {
        QFETCH(bool, freeRun);
        QFETCH(double, encoder);
        QFETCH(double, pixelLength);
        Camera camera;
        camera.freeRun = freeRun;
        camera.encoderPulseFrequency = encoder;
        camera.pixelLength = pixelLength;
        // Moving material, so the dialog can be opened whatever the encoder does.
        camera.currentSpeed = 1.0;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QSignalSpy messages(&_fixture.application(), &TarnApplication::textMessage);
        QFETCH(double, entered);
        QVERIFY(runDialog(page, "_pbtnWebSpeed", enter(entered)));
        QVERIFY(_engine->writes().isEmpty());
        QCOMPARE(messages.count(), 1);
        QTEST(messages.first().at(0).toString(), "message");
        // Still the measured 1 m/s, that is 60 m/min; the refused entry is not kept.
        QCOMPARE(page.calibrationValues().value(QStringLiteral("currentSpeed")).toDouble(), 60.0);
        QVERIFY(!button(page, "_pbtnReset")->isEnabled());
    }

    void maximumSpeedCalibration_data()
    {
        QTest::addColumn<int>("cameraType");
        QTest::addColumn<int>("exposureTime");
        QTest::addColumn<double>("entered");
        QTest::addColumn<Writes>("writes");
        QTest::addColumn<double>("pixelLength");
        // The current speed is 60 m/min, the pixel length 0.5 mm.
        QTest::newRow("area camera") << 0 << 800 << 120.0 << Writes{{"maximumSpeed", 2.0}} << 0.5;
        // At 60 m/min over 0.5 mm the line period is 500 us, so an exposure of 800 us is cut to
        // 500. With camera type 0, in the row above, the same 800 is left alone.
        QTest::newRow("ceiling lowers the exposure")
            << 1 << 800 << 60.0 << Writes{{"maximumSpeed", 1.0}, {"exposureTime", 500}} << 0.5;
        QTest::newRow("exposure below the ceiling") << 1 << 400 << 60.0 << Writes{{"maximumSpeed", 1.0}} << 0.5;
        // 50 m/min is entered and 60 measured, so the maximum is raised to the current speed, 1.0
        // m/s.
        QTest::newRow("never below the current speed") << 0 << 800 << 50.0 << Writes{{"maximumSpeed", 1.0}} << 0.5;
        // 999 m/min = 16650 mm/s over 9500 lines/s: 1.75 mm, shown but not yet written.
        QTest::newRow("raises the pixel length") << 0 << 800 << 999.0 << Writes{{"maximumSpeed", 999.0 / 60.0}}
                                                 << 999.0 / 60.0 * 1000.0 / 9500.0;
    }

    void maximumSpeedCalibration()
    {
        QFETCH(int, cameraType);
        QFETCH(int, exposureTime);
        QFETCH(double, entered);
        Camera camera;
        camera.cameraType = cameraType;
        camera.exposureTime = exposureTime;
        // 30 m/min: a ceiling of 1000 us at construction, which leaves 800 us alone.
        camera.maximumSpeed = 0.5;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        _engine->clearWrites();
        QVERIFY(runDialog(page, "_pbtnMaxSpeed", enter(entered)));
        QTEST(_engine->writes(), "writes");
        QTEST(page.calibrationValues().value(QStringLiteral("pixelLength")).toDouble(), "pixelLength");
        // A raised pixel length lives in the page alone until a pixel length is calibrated; the
        // engine keeps its 0.5 mm.
        QCOMPARE(_engine->property("pixelSize").toSizeF(), QSizeF(0.5, 0.5));
    }

    // An exposure longer than the line period at the maximum speed is the engine's to
    // keep until the operator calibrates: opening the page lowers nothing.
    void openingThePageWritesNothing()
    {
        Camera camera;
        camera.cameraType = 1;
        camera.exposureTime = 5000; // the ceiling at 180 m/min and 0.5 mm is 167 us
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Gives timed work of the open page the chance to write something before the check.
        QTest::qWait(2100);
        QCOMPARE(_engine->writes(), Writes());
    }

    void maximumSpeedDialogRefusesZero()
    {
        Camera camera;
        camera.currentSpeed = 0.0;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QVERIFY(runDialog(page, "_pbtnMaxSpeed", enter(0.0)));
        // With a current speed of 0 that bound does not help, and the entered 0 becomes 0.1 m/min,
        // written as 0.1 / 60 m/s.
        QCOMPARE(_engine->writesOf("maximumSpeed"), QVariantList{0.1 / 60.0});
    }

    // A value the engine refuses ends the calibration there: the operator is told the
    // engine's reason, nothing after it is written, and the page shows the engine's
    // calibration again (the raised pixel length of the refused maximum is dropped).
    void refusedMaximumSpeedShowsTheEnginesOwn()
    {
        Camera camera;
        camera.cameraType = 1;
        camera.exposureTime = 800;
        camera.maximumSpeed = 0.5;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        const QString shown = button(page, "_pbtnMaxSpeed")->text();
        const QString reason = QStringLiteral("maximumSpeed cannot be 16.65: the camera is not so fast.");
        _engine->refuseWrites("maximumSpeed", reason);
        QSignalSpy messages(&_fixture.application(), &TarnApplication::textMessage);
        QVERIFY(runDialog(page, "_pbtnMaxSpeed", enter(999.0)));
        // The refused write is not recorded. A lowered exposureTime after it would be, so the
        // empty list shows that the sequence stopped at the refusal.
        QCOMPARE(_engine->writes(), Writes());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(), reason);
        QCOMPARE(page.calibrationValues().value(QStringLiteral("maximumSpeed")).toDouble(), 30.0);
        QCOMPARE(page.calibrationValues().value(QStringLiteral("pixelLength")).toDouble(), 0.5);
        QCOMPARE(button(page, "_pbtnMaxSpeed")->text(), shown);
    }

    // What was taken before a refusal stays the engine's and is shown so; Reset, offered,
    // writes it back.
    void refusalAfterATakenWriteOffersReset()
    {
        Camera camera;
        camera.cameraType = 1;
        camera.exposureTime = 800;
        camera.maximumSpeed = 0.5;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        // 60 m/min passes as maximumSpeed; the exposure it calls for, 500 us instead of 800, is
        // then refused, which leaves the calibration half done.
        _engine->refuseWrites("exposureTime", QStringLiteral("exposureTime cannot be 500."));
        QVERIFY(runDialog(page, "_pbtnMaxSpeed", enter(60.0)));
        QCOMPARE(_engine->writes(), (Writes{{"maximumSpeed", 1.0}}));
        QCOMPARE(_engine->property("exposureTime").toInt(), 800);
        QCOMPARE(page.calibrationValues().value(QStringLiteral("maximumSpeed")).toDouble(), 60.0);
        QVERIFY(button(page, "_pbtnReset")->isEnabled());
        _engine->clearWrites();
        button(page, "_pbtnReset")->click();
        // Reset goes back to the 0.5 m/s the page opened with, not to the 1.0 the engine has
        // accepted since.
        QCOMPARE(_engine->writes(), (Writes{{"maximumSpeed", 0.5}}));
        QCOMPARE(page.calibrationValues().value(QStringLiteral("maximumSpeed")).toDouble(), 30.0);
        QVERIFY(!button(page, "_pbtnReset")->isEnabled());
    }

    // A new pixel length must not change the line speed: going from 0.5 to 1.0 mm doubles the
    // period from 500 to 1000 us or halves the rate from 1.0 to 0.5. The rescaled value is written
    // before pixelSize, whose width stays 0.5.
    void pixelLengthCalibration_data()
    {
        QTest::addColumn<bool>("freeRun");
        QTest::addColumn<double>("entered");
        QTest::addColumn<Writes>("writes");
        QTest::newRow("free run keeps the line speed")
            << true << 1.0 << Writes{{"exposurePeriod", 1000}, {"pixelSize", QSizeF(0.5, 1.0)}};
        QTest::newRow("encoder keeps the line speed")
            << false << 1.0 << Writes{{"triggerRate", 0.5}, {"pixelSize", QSizeF(0.5, 1.0)}};
        QTest::newRow("same length, no rescaling") << true << 0.5 << Writes{};
    }

    void pixelLengthCalibration()
    {
        QFETCH(bool, freeRun);
        QFETCH(double, entered);
        Camera camera;
        camera.freeRun = freeRun;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QVERIFY(runDialog(page, "_pbtnPixelLength", enter(entered)));
        QTEST(_engine->writes(), "writes");
        QVERIFY(!button(page, "_pbtnPixelLength")->isChecked());
    }

    // A raised minimum is only shown; the next calibration still scales from the engine's
    // own pixel length, so the line speed stays what the engine had.
    void rescalingStartsFromTheEnginesPixelLength()
    {
        Camera camera;
        camera.maximumSpeed = 1.0;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        // 999 m/min needs pixels of at least 1.75 mm, so the page shows 1.75 while the engine
        // stays at 0.5.
        QVERIFY(runDialog(page, "_pbtnMaxSpeed", enter(999.0)));
        QVERIFY(page.calibrationValues().value(QStringLiteral("pixelLength")).toDouble() > 1.7);
        _engine->clearWrites();
        QVERIFY(runDialog(page, "_pbtnPixelLength", enter(2.0)));
        // 500 us * 2.0 / 0.5 = 2000. Scaled from the shown 1.75 mm it would be about 571.
        QCOMPARE(_engine->writesOf("exposurePeriod"), QVariantList{2000});
        QCOMPARE(_engine->property("pixelSize").toSizeF(), QSizeF(0.5, 2.0));
    }

    void pixelWidthCalibration()
    {
        Camera camera;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        // No side edge known: the markers stand at the image borders, 2048 columns apart.
        QCOMPARE(page.targetRect().left(), 0);
        QCOMPARE(page.targetRect().width(), 2048);
        // The entered value is the distance between the markers in millimetres: 512 mm over 2048
        // columns is 0.25 mm per column.
        QVERIFY(runDialog(page, "_pbtnPixelWidth", enter(512.0)));
        QCOMPARE(_engine->property("pixelSize").toSizeF(), QSizeF(0.25, 0.5));
        // The margin keeps its width in millimetres: 20 px of 0.5 mm are 40 px of 0.25 mm.
        QCOMPARE(_engine->property("edgeSafetyMargin").toInt(), 40);
        // The line period depends on the pixel length, so a new width leaves it untouched.
        QVERIFY(_engine->writesOf("exposurePeriod").isEmpty());
    }

    void stalePixelLengthBaseIsRefused()
    {
        Camera camera;
        // A period of 0 gives nothing to scale, and rescaledExposurePeriod() yields nullopt for
        // it. The whole calibration is then refused, pixelSize included, because a new length
        // beside an old period would change the line speed.
        camera.exposurePeriod = 0;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QSignalSpy messages(&_fixture.application(), &TarnApplication::textMessage);
        QVERIFY(runDialog(page, "_pbtnPixelLength", enter(1.0)));
        QVERIFY(_engine->writes().isEmpty());
        QCOMPARE(messages.count(), 1);
    }

    void synchronization()
    {
        presetCamera(Camera());
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        // The default camera is in free run, which the button words as "Constant speed". Choosing
        // synchronizationButton0 below stands for the pulse encoder and so for freeRun false.
        QVERIFY(button(page, "_pbtnSynchronization")->text().endsWith(QStringLiteral("\nConstant speed")));
        QVERIFY(runDialog(page, "_pbtnSynchronization", [](QDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("synchronizationButton0"))->click();
            pressOk(dialog);
        }));
        QCOMPARE(_engine->writes(), (Writes{{"freeRun", false}}));
        QVERIFY(button(page, "_pbtnSynchronization")->text().endsWith(QStringLiteral("\nPulse encoder")));
        // Cancelled: nothing more.
        QVERIFY(runDialog(page, "_pbtnSynchronization", [](QDialog* dialog) { dialog->reject(); }));
        QCOMPARE(_engine->writes().size(), 1);
        QVERIFY(!button(page, "_pbtnSynchronization")->isChecked());
    }

    void resetWritesTheEnginesOwnSettingsBack()
    {
        Camera camera;
        camera.freeRun = false;
        // 1.5 differs from the 1.0 that speed and encoder would give, so a rate derived anew
        // cannot pass for the stored one.
        camera.triggerRate = 1.5;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QVERIFY(runDialog(page, "_pbtnWebSpeed", enter(120.0)));
        QVERIFY(runDialog(page, "_pbtnPixelWidth", enter(512.0)));
        QVERIFY(runDialog(page, "_pbtnSynchronization", [](QDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("synchronizationButton1"))->click();
            pressOk(dialog);
        }));
        // The encoder has slowed down meanwhile: Reset must not re-derive the rate from it.
        _engine->preset("encoderPulseFrequency", 500.0);
        // At 1 m/s and 500 pulses/s a derived rate would be 2000 / 500 = 4.0; the check below
        // wants the remembered 1.5.
        button(page, "_pbtnReset")->click();
        QCOMPARE(_engine->property("triggerRate").toDouble(), 1.5);
        QCOMPARE(_engine->property("freeRun").toBool(), false);
        QCOMPARE(_engine->property("pixelSize").toSizeF(), QSizeF(0.5, 0.5));
        QCOMPARE(_engine->property("edgeSafetyMargin").toInt(), 20);
        QCOMPARE(_engine->property("maximumSpeed").toDouble(), 3.0);
        QCOMPARE(page.calibrationValues().value(QStringLiteral("pixelWidth")).toDouble(), 0.5);
        QVERIFY(!button(page, "_pbtnReset")->isEnabled());
    }

    void currentSpeedNeedsMotionOrPulses()
    {
        Camera camera;
        camera.freeRun = false;
        camera.currentSpeed = 0.0;
        // The material stands still but pulses arrive, and that alone keeps the current speed open
        // to calibration.
        camera.encoderPulseFrequency = 100.0;
        presetCamera(camera);
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        QVERIFY(button(page, "_pbtnWebSpeed")->isEnabled());
        QSignalSpy acception(&page, &TarnCalibrationPage::calibrateAcceptionStateChanged);
        _engine->preset("encoderPulseFrequency", 0.0);
        // Nothing on the page is called here: it has to notice the change by its own refresh, for
        // which 3 seconds are allowed.
        QTRY_COMPARE_WITH_TIMEOUT(acception.count(), 1, 3000);
        QCOMPARE(acception.first().at(0).toBool(), false);
        QVERIFY(!button(page, "_pbtnWebSpeed")->isEnabled());
        // The measured speed reaches the button within the same refresh.
        _engine->preset("currentSpeed", 2.0);
        QTRY_COMPARE_WITH_TIMEOUT(page.calibrationValues().value(QStringLiteral("currentSpeed")).toDouble(), 120.0,
                                  3000);
        QVERIFY(button(page, "_pbtnWebSpeed")->isEnabled());
        // One signal for off and one for on: it is sent when the state changes, not at each
        // refresh.
        QCOMPARE(acception.count(), 2);
    }

    // The application deletes the engine when the connection goes; the page stays and
    // its dialogs still open, but nothing reaches the freed engine.
    void pageOutlivesTheEngine()
    {
        presetCamera(Camera());
        TarnCalibrationPage page(TarnApplicationFixture::pageServices());
        // cleanup() disconnects a second time, so that call has to cope with a connection already
        // gone. _engine dangles from here on and must not be used in the rest of this test.
        _fixture.application().disconnectFromServer();
        QVERIFY(runDialog(page, "_pbtnWebSpeed", enter(120.0)));
        QVERIFY(runDialog(page, "_pbtnPixelLength", enter(1.0)));
        button(page, "_pbtnReset")->click();
        QTest::qWait(2100);
        QCOMPARE(page.calibrationValues().value(QStringLiteral("pixelLength")).toDouble(), 0.5);
    }

private:
    // Must run before the page is constructed, which takes its start values and the state Reset
    // returns to from the engine. preset() leaves writes() empty, so the compared lists hold the
    // page's writes alone.
    void presetCamera(const Camera& camera)
    {
        _engine->preset("freeRun", camera.freeRun);
        _engine->preset("pixelSize", QSizeF(camera.pixelWidth, camera.pixelLength));
        _engine->preset("maximumSpeed", camera.maximumSpeed);
        _engine->preset("currentSpeed", camera.currentSpeed);
        // The same in the tests that use the engine: it sets the shortest period, 105 us, and
        // together with the maximum speed the smallest pixel length.
        _engine->preset("maximumTriggerFrequency", 9500);
        _engine->preset("encoderPulseFrequency", camera.encoderPulseFrequency);
        _engine->preset("exposurePeriod", camera.exposurePeriod);
        _engine->preset("triggerRate", camera.triggerRate);
        _engine->preset("cameraType", camera.cameraType);
        _engine->preset("exposureTime", camera.exposureTime);
        _engine->preset("edgeSafetyMargin", camera.edgeSafetyMargin);
    }

    static QPushButton* button(const TarnCalibrationPage& page, const char* name)
    {
        return page.findChild<QPushButton*>(QLatin1String(name));
    }

    // Clicks the page's button and runs action on the dialog it opens.
    bool runDialog(TarnCalibrationPage& page, const char* name, std::function<void(QDialog*)> action)
    {
        // The driver has to be armed before the click, which returns after the modal dialog has
        // closed. handled() then tells whether the action ran, so a QVERIFY around runDialog()
        // catches a dialog that did not open.
        ModalDialogDriver driver;
        driver.whenShown(std::move(action));
        button(page, name)->click();
        return driver.handled();
    }

    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnCalibrationPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarncalibrationpage.moc"
