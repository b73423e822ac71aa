// TarnSlider: a spin box and a slider in units of the box's last decimal, moving each
// other without echo and reporting each change once.
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/widgets/tarnslider.h"

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

// Drives one widget from three sides, its slider, its spin box and its own setValue, while a spy
// counts valueChanged. The data-driven test gets a fresh widget for each row and reaches the child
// controls by object name, so renaming them breaks the lookup. The other test repeats the moves
// with the widget's signals blocked, then unblocks it.
class TestTarnSlider : public QObject
{
    Q_OBJECT

private slots:
    void controlsMoveEachOther_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("maximum");
        // The expected end of the slider is maximum times ten to the power of decimals: 1.5 with
        // two decimals gives 150.
        QTest::addColumn<int>("sliderMaximum");
        QTest::addColumn<double>("boxValue");
        QTest::addColumn<int>("sliderValue");
        QTest::newRow("two decimals") << 2 << 1.5 << 150 << 0.37 << 37;
        // 0.29 x 100 is 28.999... in doubles: the slider must not stand one step short.
        QTest::newRow("inexact decimal") << 2 << 1.5 << 150 << 0.29 << 29;
        QTest::newRow("one decimal") << 1 << 40.0 << 400 << 12.3 << 123;
        QTest::newRow("whole numbers") << 0 << 255.0 << 255 << 17.0 << 17;
    }

    void controlsMoveEachOther()
    {
        QFETCH(int, decimals);
        QFETCH(double, maximum);
        QFETCH(double, boxValue);
        QFETCH(int, sliderValue);
        TarnSlider widget;
        widget.setDecimals(decimals);
        widget.setMinimum(0.0);
        widget.setMaximum(maximum);
        auto* box = widget.findChild<QDoubleSpinBox*>(QStringLiteral("_pSpinBox"));
        auto* slider = widget.findChild<QSlider*>(QStringLiteral("_pSlider"));
        QCOMPARE(slider->minimum(), 0);
        // QTEST fetches the sliderMaximum column itself, so that column has no QFETCH above.
        QTEST(slider->maximum(), "sliderMaximum");
        QSignalSpy changes(&widget, &TarnSlider::valueChanged);

        slider->setValue(sliderValue);
        QCOMPARE(box->value(), boxValue);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.takeFirst().at(0).toDouble(), boxValue);

        // Back to zero first: the box already holds boxValue, and setting an equal value would
        // signal nothing. The clear drops the report of this reset.
        slider->setValue(0);
        changes.clear();
        box->setValue(boxValue);
        QCOMPARE(slider->value(), sliderValue);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.takeFirst().at(0).toDouble(), boxValue);

        // takeFirst has emptied the spy, so the count below belongs to this call alone.
        widget.setValue(0.0);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(changes.count(), 1);
    }

    void blockedWidgetStaysSilent()
    {
        TarnSlider widget;
        widget.setDecimals(2);
        widget.setMaximum(1.5);
        QSignalSpy changes(&widget, &TarnSlider::valueChanged);
        widget.blockSignals(true);
        widget.setValue(0.5);
        // Blocking the widget does not block its children, so the slider still signals inside. 80
        // differs from the 50 steps of 0.5, which makes this a real move.
        widget.findChild<QSlider*>(QStringLiteral("_pSlider"))->setValue(80);
        QCOMPARE(changes.count(), 0);
        widget.blockSignals(false);
        // Qt discards blocked signals instead of queuing them, so only this change is counted.
        widget.setValue(1.2);
        QCOMPARE(changes.count(), 1);
    }
};

int main(int argc, char** argv)
{
    // Declared before the test object and therefore destroyed after it.
    TarnApplicationFixture fixture(argv[0]);
    TestTarnSlider test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnslider.moc"
