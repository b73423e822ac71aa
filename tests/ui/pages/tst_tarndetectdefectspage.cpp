// The detect-defects page and its thresholding widget against the harness engine: the
// thresholds read into sliders and boxes, one write 400 ms after the last move, Reset,
// the swatch levels, and the background level taken from the live image's inspected area.
#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "tests/ui/uitestimage.h"
#include "ui/pages/tarnbackgroundlevel.h"
#include "ui/pages/tarndetectdefectspage.h"
#include "ui/widgets/tarnthresholdingitem.h"
#include "ui/widgets/tarnthresholdingwidget.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

namespace {

// Looks through the whole widget tree below parent, so a test can name a control without knowing
// the layout around it. The result is null when no descendant has both this type and this object
// name, which makes the names used here a contract with the page and widget.
template<class T>
T* child(const QObject* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

} // namespace

// QTest runs init() before and cleanup() after each test function and each data row, so a case
// begins with a new connection and the two preset thresholds. The threshold and swatch tests build
// the bare widget, the write and live image tests build the whole page, and the background level
// is computed without a widget.
class TestTarnDetectDefectsPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnDetectDefectsPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("detectDefects"),
                 TarnPageDescriptor("detectDefects", "Detect defects", 600, "TarnDetectDefectsPage"));
    }

    // The presets have to be in place before a page is made, because the page's sliders are
    // checked against them straight after construction. They do not count as writes: the write
    // test expects an empty list later on.
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        _engine->preset("lowThreshold", 0.8);
        _engine->preset("highThreshold", 1.5);
    }
    void cleanup() { _fixture.application().disconnectFromServer(); }

    void thresholdsBecomeSliderPositions_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<int>("lowSlider");
        QTest::addColumn<double>("lowBox");
        QTest::addColumn<int>("highSlider");
        QTest::addColumn<double>("highBox");
        // Low runs from 1 down to 0 over 1000 steps, high from 1 up to 5 over 1000 steps, and the
        // boxes show the distance from 1 in percent. So 5.0 gives (5 - 1) x 250 = 1000 and 400 %.
        QTest::newRow("extremes") << 0.0 << 5.0 << 1000 << 100.0 << 1000 << 400.0;
        QTest::newRow("neutral") << 1.0 << 1.0 << 0 << 0.0 << 0 << 0.0;
        // (1.2 - 1) x 250 is 49.999... in doubles: rounded, not truncated.
        QTest::newRow("inexact high") << 0.8 << 1.2 << 200 << 20.0 << 50 << 20.0;
        // Values outside the ranges end at the limits: -1.0 is shown like 0.0 and 9.0 like 5.0.
        QTest::newRow("clamped") << -1.0 << 9.0 << 1000 << 100.0 << 1000 << 400.0;
    }

    void thresholdsBecomeSliderPositions()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        TarnThresholdingWidget widget;
        // The spy is connected before setThresholds(), so a change signal sent during loading
        // would be counted as well.
        QSignalSpy lowChanges(&widget, &TarnThresholdingWidget::lowThresholdChanged);
        widget.setThresholds(low, high);
        QTEST(child<QSlider>(&widget, "_psldLowThreshold")->value(), "lowSlider");
        QTEST(child<QDoubleSpinBox>(&widget, "_pspnLowThreshold")->value(), "lowBox");
        QTEST(child<QSlider>(&widget, "_psldHighThreshold")->value(), "highSlider");
        QTEST(child<QDoubleSpinBox>(&widget, "_pspnHighThreshold")->value(), "highBox");
        // Freshly loaded values are what Reset returns to, so there is nothing to reset yet.
        QVERIFY(!child<QPushButton>(&widget, "_pbtnResetDark")->isEnabled());
        QVERIFY(!child<QPushButton>(&widget, "_pbtnResetLight")->isEnabled());
        // Longer than the 400 ms pause, so a write wrongly scheduled by setThresholds() would have
        // arrived by now.
        QTest::qWait(450);
        QCOMPARE(lowChanges.count(), 0);
    }

    // A swatch shows the background multiplied by its threshold, capped at the top of the 8-bit
    // range: 200 x 0.8 = 160, while 200 x 1.5 = 300 becomes 255. With both thresholds at 1.0 the
    // swatches equal the background.
    void swatchLevels()
    {
        TarnThresholdingWidget widget;
        widget.setThresholds(0.8, 1.5);
        widget.setBackgroundLevel(200);
        QCOMPARE(child<TarnThresholdingItem>(&widget, "_pLowThresholdItem")->level(), 160);
        QCOMPARE(child<TarnThresholdingItem>(&widget, "_pHighThresholdItem")->level(), 255);
        widget.setThresholds(1.0, 1.0);
        widget.setBackgroundLevel(127);
        QCOMPARE(child<TarnThresholdingItem>(&widget, "_pLowThresholdItem")->level(), 127);
        QCOMPARE(child<TarnThresholdingItem>(&widget, "_pHighThresholdItem")->level(), 127);
    }

    void movesAreWrittenOnceAfterThePause()
    {
        TarnDetectDefectsPage page(TarnApplicationFixture::pageServices());
        QVERIFY(page.needConfirmation());
        QVERIFY(!page.hasChanged());
        auto* slider = child<QSlider>(&page, "_psldLowThreshold");
        auto* reset = child<QPushButton>(&page, "_pbtnResetDark");
        // The engine's 0.8 read at construction: (1 - 0.8) x 1000 = 200.
        QCOMPARE(slider->value(), 200);
        slider->setValue(250);
        QVERIFY(reset->isEnabled());
        slider->setValue(300);
        slider->setValue(350);
        // Half the pause: none of the three moves may have been written yet.
        QTest::qWait(200);
        QVERIFY(_engine->writes().isEmpty());
        // The list holds one entry, so 250 and 300 were dropped and the last position was written:
        // 1 - 350 / 1000 = 0.65.
        QTRY_COMPARE(_engine->writesOf("lowThreshold"), QVariantList{0.65});
        // Reset compares with the value loaded from the engine, not with the last one written: 200
        // is the loaded position, so the button goes off although 0.65 has been sent since.
        slider->setValue(200);
        QVERIFY(!reset->isEnabled());
        // The box moves the slider too, and is written the same way.
        child<QDoubleSpinBox>(&page, "_pspnHighThreshold")->setValue(100.0);
        // 100 % above the background is a threshold of 2.0, and (2 - 1) x 250 = 250.
        QCOMPARE(child<QSlider>(&page, "_psldHighThreshold")->value(), 250);
        QTRY_COMPARE(_engine->writesOf("highThreshold"), QVariantList{2.0});
        // Only a slider move refreshes Reset; then it goes back to the engine's 1.5.
        child<QSlider>(&page, "_psldHighThreshold")->setValue(300);
        child<QPushButton>(&page, "_pbtnResetLight")->click();
        // The slider returns at once, (1.5 - 1) x 250 = 125, while the write still waits for the
        // pause.
        QCOMPARE(child<QSlider>(&page, "_psldHighThreshold")->value(), 125);
        // The list already holds 2.0 from the box, so it is not empty and the last entry is the
        // one to wait for.
        QTRY_COMPARE(_engine->writesOf("highThreshold").constLast().toDouble(), 1.5);
    }

    void backgroundLevelFromTheInspectedArea_data()
    {
        QTest::addColumn<QRect>("roi");
        QTest::addColumn<int>("level");
        // A picture of 100 columns and 10 rows: columns 0-49 at 40, 50-99 at 200.
        QTest::newRow("no ROI") << QRect() << 120;
        QTest::newRow("left half") << QRect(0, 0, 50, 10) << 40;
        // A negative x counts back from the right: 100 - 50 = 50, so columns 50-99 are read.
        QTest::newRow("counted from the far end") << QRect(-50, 0, 50, 10) << 200;
        // Columns 25-99 are 25 at 40 and 50 at 200: 11000 / 75 = 146.67, cut to 146.
        QTest::newRow("negative width reaches the end") << QRect(25, 0, -1, 10) << 146;
        // Outside input: the part beyond the picture is not read.
        QTest::newRow("reaching beyond the picture") << QRect(50, 0, 500, 50) << 200;
        // No pixel is left to average, so no level is computed; the test shows that as -1.
        QTest::newRow("outside the picture") << QRect(200, 0, 20, 10) << -1;
    }

    void backgroundLevelFromTheInspectedArea()
    {
        QFETCH(QRect, roi);
        // Rows come first, then columns.
        JivMatrix<uchar> picture(10, 100);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 100; ++c)
                picture(r, c) = c < 50 ? 40 : 200;
        TarnImageObservation observation(JivVariant(picture), 0, 0u);
        // A null rectangle stands for an observation without an inspected area, so setRoi() is not
        // called and the whole picture counts: (40 + 200) / 2 = 120.
        if (!roi.isNull())
            observation.setRoi(JivMatrix<int>(1, 4, {roi.x(), roi.y(), roi.width(), roi.height()}));
        const std::optional<int> computed = TarnBackgroundLevel::of(observation);
        QFETCH(int, level);
        QCOMPARE(computed.value_or(-1), level);
    }

    void liveImageSetsTheSwatchBackground()
    {
        TarnDetectDefectsPage page(TarnApplicationFixture::pageServices());
        auto* item = child<TarnThresholdingItem>(&page, "_pLowThresholdItem");
        _engine->emitImage(liveImage(10, 20, 90));
        // Checked without running the event loop, so the image has to reach the swatch within
        // emitImage().
        QCOMPARE(item->backgroundLevel(), 90);
        // Not an image observation: nothing changes.
        _engine->emitImage(JivVariant(JivMatrix<uchar>(3, 3)));
        QCOMPARE(item->backgroundLevel(), 90);
    }

private:
    TarnApplicationFixture& _fixture;
    // Set again by init() for each case, as every connection is closed by cleanup().
    HarnessEngine* _engine = nullptr;
};

// The fixture is declared first, so it exists before the test object that refers to it and is
// destroyed after it.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnDetectDefectsPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndetectdefectspage.moc"
