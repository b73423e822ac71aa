// The brightness page against the in-process harness engine: the slider's range and
// position from the engine's camera settings, what every move writes ("exposureTime",
// "gain"), Reset, and the live image.
#include "gui/application/tarnapplication.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "tests/ui/uitestimage.h"
#include "ui/pages/tarnbrightnesspage.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

// Checks how one slider drives two engine properties. Its lower part, from 0 to the maximum
// exposure, sets "exposureTime"; the 100 steps above it set "gain" in hundredths while the
// exposure stays at its maximum. A test presets the engine and then constructs the page, in that
// order, because the page is expected to open with the values it finds. After that the test moves
// the slider or emits an image and looks at the labels, the display and the recorded writes.
// init() and cleanup() give each test a connection of its own.
class TestTarnBrightnessPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnBrightnessPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("brightness"),
                 TarnPageDescriptor("brightness", "Brightness", 200, "TarnBrightnessPage"));
    }

    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
    }
    void cleanup() { _fixture.application().disconnectFromServer(); }

    // The slider position is the exposure, capped at the maximum, plus the gain in percent once
    // the exposure has reached that maximum. Exposure 20 of 20 with gain 0.25 gives 20 + 25 = 45.
    void sliderFollowsTheCameraSettings_data()
    {
        QTest::addColumn<int>("cameraType");
        QTest::addColumn<double>("maximumSpeed");
        QTest::addColumn<double>("pixelLength");
        QTest::addColumn<int>("exposureTime");
        QTest::addColumn<double>("gain");
        QTest::addColumn<int>("maximumExposure");
        QTest::addColumn<int>("sliderValue");
        QTest::addColumn<QString>("exposureText");
        QTest::addColumn<QString>("gainText");
        // 1,000,000 / (5 m/s / 0.1 mm) = 20 µs per line.
        QTest::newRow("line period") << 1 << 5.0 << 0.1 << 12 << 0.0 << 20 << 12 << "12 / 20 us" << "0 %";
        QTest::newRow("exposure at maximum, gain") << 1 << 5.0 << 0.1 << 20 << 0.25 << 20 << 45 << "20 / 20 us"
                                                   << "25 %";
        // Exposure 12 lies below 20, so the gain of 0.5 has no place on the slider, which stands
        // at 12 and shows 0 %.
        QTest::newRow("gain while exposure is short") << 1 << 5.0 << 0.1 << 12 << 0.5 << 20 << 12 << "12 / 20 us"
                                                      << "0 %";
        // Both values are capped, 30 to 20 and 1.5 to 1.0, which gives 20 + 100 = 120, the end of
        // the range.
        QTest::newRow("gain beyond the range") << 1 << 5.0 << 0.1 << 30 << 1.5 << 20 << 120 << "20 / 20 us"
                                               << "100 %";
        // Camera type 0 is not bound to a line period. Like a speed or pixel length of 0, from
        // which no period can be worked out, it gets the maximum of 1,000,000 us.
        QTest::newRow("area camera") << 0 << 5.0 << 0.1 << 500 << 0.0 << 1000000 << 500 << "500 / 1000000 us"
                                     << "0 %";
        QTest::newRow("no readable speed") << 1 << 0.0 << 0.1 << 500 << 0.0 << 1000000 << 500 << "500 / 1000000 us"
                                           << "0 %";
        QTest::newRow("no pixel length") << 1 << 5.0 << 0.0 << 500 << 0.0 << 1000000 << 500 << "500 / 1000000 us"
                                         << "0 %";
    }

    void sliderFollowsTheCameraSettings()
    {
        QFETCH(int, cameraType);
        QFETCH(double, maximumSpeed);
        QFETCH(double, pixelLength);
        QFETCH(int, exposureTime);
        QFETCH(double, gain);
        presetCamera(cameraType, maximumSpeed, pixelLength, exposureTime, gain);
        TarnBrightnessPage page(TarnApplicationFixture::pageServices());
        QFETCH(int, maximumExposure);
        QCOMPARE(page.maximumExposure(), maximumExposure);
        QSlider* slider = page.findChild<QSlider*>(QStringLiteral("_psldBrightness"));
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), maximumExposure + 100);
        QTEST(slider->value(), "sliderValue");
        QTEST(page.findChild<QLabel*>(QStringLiteral("_pExposureLabel"))->text(), "exposureText");
        QTEST(page.findChild<QLabel*>(QStringLiteral("_pGainLabel"))->text(), "gainText");
        QVERIFY(!page.findChild<QPushButton*>(QStringLiteral("_pbtnReset"))->isEnabled());
        // Reading the settings writes nothing back.
        QVERIFY(_engine->writes().isEmpty());
    }

    void everyMoveWritesExposureAndGain()
    {
        presetCamera(1, 5.0, 0.1, 12, 0.5);
        TarnBrightnessPage page(TarnApplicationFixture::pageServices());
        QSlider* slider = page.findChild<QSlider*>(QStringLiteral("_psldBrightness"));
        QPushButton* reset = page.findChild<QPushButton*>(QStringLiteral("_pbtnReset"));
        // A gain shown as 0 % beside a short exposure is overwritten at the first move.
        slider->setValue(15);
        // The whole list is compared, so a move has to write the exposure first and then the gain,
        // once each.
        QCOMPARE(_engine->writes(), (QList<HarnessEngine::PropertyWrite>{{"exposureTime", 15}, {"gain", 0.0}}));
        QVERIFY(reset->isEnabled());
        slider->setValue(20);
        QCOMPARE(_engine->property("exposureTime").toInt(), 20);
        // 87 is 67 steps above the maximum of 20: the exposure stays at 20 and the gain becomes
        // 0.67.
        slider->setValue(87);
        QCOMPARE(_engine->property("exposureTime").toInt(), 20);
        QCOMPARE(_engine->writesOf("gain").constLast().toDouble(), 0.67);
        slider->setValue(120);
        QCOMPARE(_engine->property("gain").toDouble(), 1.0);
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("_pGainLabel"))->text(), QStringLiteral("100 %"));

        // Reset returns to the position the page opened with, 12, and writes what that position
        // means: exposure 12 and gain 0.0, not the preset 0.5.
        reset->click();
        QCOMPARE(slider->value(), 12);
        QCOMPARE(_engine->property("exposureTime").toInt(), 12);
        QCOMPARE(_engine->property("gain").toDouble(), 0.0);
        QVERIFY(!reset->isEnabled());
        // Reset standing at the stored value writes nothing.
        _engine->clearWrites();
        reset->click();
        QVERIFY(_engine->writes().isEmpty());
    }

    void resetStaysForAValueBeyondTheRange()
    {
        // The stored position is 20 + 150 = 170, while the slider ends at 20 + 100 = 120.
        presetCamera(1, 5.0, 0.1, 30, 1.5);
        TarnBrightnessPage page(TarnApplicationFixture::pageServices());
        QSlider* slider = page.findChild<QSlider*>(QStringLiteral("_psldBrightness"));
        QPushButton* reset = page.findChild<QPushButton*>(QStringLiteral("_pbtnReset"));
        // The slider opens at 120, so setting 120 straight away would change nothing and emit no
        // signal; going to 100 first makes both calls real moves.
        slider->setValue(100);
        slider->setValue(120);
        // The stored 170 lies beyond the slider: back at its end is still not the stored value.
        QVERIFY(reset->isEnabled());
    }

    void liveImageIsShownAndOtherValuesIgnored()
    {
        presetCamera(1, 5.0, 0.1, 12, 0.0);
        TarnBrightnessPage page(TarnApplicationFixture::pageServices());
        JivImageViewport* viewport = page.findChild<JivImageDisplay*>(QStringLiteral("_pImageDisplay"))->imageViewport();
        _engine->emitImage(liveImage(40, 64));
        QCOMPARE(viewport->imageSize(), QSize(64, 40));
        // A bare matrix without an observation around it. Its 10 x 10 differs from the size on
        // show, so it would be noticed if it were displayed.
        _engine->emitImage(JivVariant(JivMatrix<uchar>(10, 10)));
        QCOMPARE(viewport->imageSize(), QSize(64, 40));
        // An observation without a picture leaves the display as it was.
        _engine->emitImage(JivVariant::fromValue(TarnImageObservation(), Tarn::ImageObservation));
        QCOMPARE(viewport->imageSize(), QSize(64, 40));
    }

private:
    // preset() sets values without entering them in writes(), so the lists the tests compare hold
    // the page's writes alone. The pixel width is fixed at 0.1, since the line period depends on
    // the pixel length.
    void presetCamera(int cameraType, double maximumSpeed, double pixelLength, int exposureTime, double gain)
    {
        _engine->preset("cameraType", cameraType);
        _engine->preset("maximumSpeed", maximumSpeed);
        _engine->preset("pixelSize", QSizeF(0.1, pixelLength));
        _engine->preset("exposureTime", exposureTime);
        _engine->preset("gain", gain);
    }

    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnBrightnessPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnbrightnesspage.moc"
