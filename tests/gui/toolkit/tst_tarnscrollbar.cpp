// The auto-scrolling scroll bar: following the maximum as the range grows, the user
// ending auto scroll by scrolling back, the 1000 ms guard after switching on or showing,
// the hidden bar, and saveState()/restore() around work that disturbs the bar.
#include "gui/toolkit/tarnscrollbar.h"

#include <QSignalSpy>
#include <QTest>

class TstTarnScrollBar : public QObject
{
    Q_OBJECT

private:
    // A shown bar whose guard period after the show is over.
    static void showUnguarded(TarnScrollBar& bar)
    {
        bar.resize(16, 200);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QVERIFY(bar.isGuarded());
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isGuarded(), 2000);
    }

private slots:
    void followsTheGrowingRangeAndEndsOnScrollingBack()
    {
        TarnScrollBar bar;
        QCOMPARE(bar.orientation(), Qt::Vertical);
        QVERIFY(bar.autoScrollState());
        bar.setRange(0, 100);
        showUnguarded(bar);
        QCOMPARE(bar.value(), 100);
        QSignalSpy changed(&bar, &TarnScrollBar::autoScrollStateChanged);
        bar.setMaximum(250);
        QCOMPARE(bar.value(), 250);
        QVERIFY(bar.autoScrollState());
        QCOMPARE(changed.count(), 0);

        bar.setValue(240);
        QVERIFY(!bar.autoScrollState());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), false);
        bar.setMaximum(300);
        QCOMPARE(bar.value(), 240);
        // Scrolling down to the end does not switch auto scroll on again.
        bar.setValue(300);
        QVERIFY(!bar.autoScrollState());
        QCOMPARE(changed.count(), 1);
    }

    void guardPeriodSnapsBackToTheMaximum()
    {
        TarnScrollBar bar;
        bar.setRange(0, 100);
        showUnguarded(bar);
        QSignalSpy changed(&bar, &TarnScrollBar::autoScrollStateChanged);
        bar.setAutoScrollState(true);  // already on: a new guard period, no signal
        QVERIFY(bar.isGuarded());
        bar.setValue(10);
        QCOMPARE(bar.value(), 100);
        QVERIFY(bar.autoScrollState());
        QCOMPARE(changed.count(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isGuarded(), 2000);
        // New data moves the slider to the new end; scrolling back from there ends it.
        bar.setMaximum(120);
        QCOMPARE(bar.value(), 120);
        bar.setValue(10);
        QCOMPARE(bar.value(), 10);
        QVERIFY(!bar.autoScrollState());
        QCOMPARE(changed.count(), 1);

        bar.setAutoScrollState(true);
        QCOMPARE(bar.value(), 120);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toBool(), true);
    }

    void hiddenBarChangesStateSilently()
    {
        TarnScrollBar bar;
        bar.setRange(0, 50);
        QCOMPARE(bar.value(), 50);  // range changes follow the maximum while hidden too
        QSignalSpy changed(&bar, &TarnScrollBar::autoScrollStateChanged);
        bar.setAutoScrollState(false);
        QVERIFY(!bar.autoScrollState());
        bar.setValue(20);
        bar.setAutoScrollState(true);
        QVERIFY(bar.isGuarded());
        QCOMPARE(bar.value(), 20);  // no slider move while hidden
        QCOMPARE(changed.count(), 0);
        bar.setValue(5);  // value changes of a hidden bar are ignored
        QVERIFY(bar.autoScrollState());
    }

    void saveAndRestoreAroundDisturbingWork()
    {
        TarnScrollBar bar;
        bar.setRange(0, 400);
        showUnguarded(bar);
        bar.setAutoScrollState(false);
        bar.setValue(120);
        QSignalSpy values(&bar, &QScrollBar::valueChanged);
        QSignalSpy ranges(&bar, &QScrollBar::rangeChanged);
        QSignalSpy changed(&bar, &TarnScrollBar::autoScrollStateChanged);
        bar.saveState();
        bar.setRange(0, 20);
        bar.setValue(3);
        QCOMPARE(values.count(), 0);
        QCOMPARE(ranges.count(), 0);
        bar.restore();
        QCOMPARE(bar.maximum(), 400);
        QCOMPARE(bar.value(), 120);
        QVERIFY(!bar.autoScrollState());
        QCOMPARE(changed.count(), 0);

        // A restored "on" goes to the new maximum and starts a guard period.
        bar.setAutoScrollState(true);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.isGuarded(), 2000);
        bar.saveState();
        bar.setValue(50);  // switches auto scroll off without a signal: they are blocked
        QVERIFY(!bar.autoScrollState());
        bar.restore();
        QVERIFY(bar.autoScrollState());
        QVERIFY(bar.isGuarded());
        QCOMPARE(bar.value(), 400);
    }

    void restoreWithoutSaveAppliesTheDefaults()
    {
        TarnScrollBar bar;
        bar.setRange(0, 80);
        bar.setAutoScrollState(false);
        bar.restore();
        QCOMPARE(bar.maximum(), 0);
        QCOMPARE(bar.value(), 0);
        QVERIFY(bar.autoScrollState());
    }
};

QTEST_MAIN(TstTarnScrollBar)
#include "tst_tarnscrollbar.moc"
