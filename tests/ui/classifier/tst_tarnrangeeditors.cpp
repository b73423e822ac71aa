// The editors of one measurement of a rule: the range editor (rows over range tests,
// display units, the open upper end, bounds kept in order, OK while a row exists) and
// the lane and shade toggle grids over exact-match tests (pre-checking, truncation,
// values without a button, writing in button order). Run as the rule row runs them.
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/tarn.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarnlanenumberselectiondialog.h"
#include "ui/classifier/tarnrangedialog.h"
#include "ui/classifier/tarnrangespinbox.h"
#include "ui/classifier/tarnrangewidget.h"
#include "ui/classifier/tarnshadeclassselectiondialog.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <limits>

namespace {

// Runs the range, lane and shade editors directly on a TarnOrTest and checks what they leave in
// it. A typical case stores some child tests, opens an editor on them, works its spin boxes or
// buttons, calls accept() and reads the children back with rangesOf() or valuesOf(). Until
// accept() the editor must leave the test as it was, so some cases also look before it or reject.
// The test is declared before its editor so that it outlives it.
constexpr double inf = std::numeric_limits<double>::infinity();

// The limits as the test stores them, that is after the editor's scale has been applied, not as
// the spin boxes show them.
struct Range
{
    double low;
    double high;
};

// A single child of another type empties the whole result. A leftover exact match thus fails the
// size check in the caller instead of going unnoticed.
QList<Range> rangesOf(const TarnOrTest& test)
{
    QList<Range> ranges;
    for (const TarnClassificationTest* child : test.tests()) {
        // The type number has to be checked before the cast below, which does no checking of its
        // own.
        if (child->type() != 3)
            return {};
        const auto* range = static_cast<const TarnRangeTest*>(child);
        ranges.append({range->lowLimit(), range->highLimit()});
    }
    return ranges;
}

// Like rangesOf(), gives an empty list as soon as one child does not fit, here also when it
// belongs to another field. The type is compared first, so field() is not called on a child of
// another type.
QList<double> valuesOf(const TarnOrTest& test, int field)
{
    QList<double> values;
    for (const TarnClassificationTest* child : test.tests()) {
        const auto* exact = static_cast<const TarnExactMatchTest*>(child);
        if (child->type() != 2 || exact->field() != field)
            return {};
        values.append(exact->value());
    }
    return values;
}

// Searches from the row and not from the dialog, because the boxes of all rows have the same
// names.
TarnRangeSpinBox* lower(TarnRangeWidget* row)
{
    return row->findChild<TarnRangeSpinBox*>(QStringLiteral("_pspnMin"));
}

TarnRangeSpinBox* upper(TarnRangeWidget* row)
{
    return row->findChild<TarnRangeSpinBox*>(QStringLiteral("_pspnMax"));
}

bool okEnabled(QWidget* dialog)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->isEnabled();
}

// Types a value into a spin box and leaves it, as the operator does.
void type(QDoubleSpinBox* box, double value)
{
    box->setValue(value);
    // setValue() does not emit editingFinished(); Qt sends it on Enter or when the box loses
    // focus. Without this line anything that waits for the end of the input would not run.
    emit box->editingFinished();
}

} // namespace

class TstTarnRangeEditors : public QObject
{
    Q_OBJECT

private slots:
    void noRangeChildOpensOneRowFromZeroToOpen()
    {
        TarnOrTest test;
        TarnRangeDialog dialog(Tarn::DefectWidthRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        // The first row already exists by now, so a setter has to reach rows that are open as well
        // as later ones.
        dialog.setDecimals(2);
        QCOMPARE(dialog.rows().size(), 1);
        QCOMPARE(lower(dialog.rows().at(0))->value(), 0.0);
        QCOMPARE(upper(dialog.rows().at(0))->text(), QStringLiteral("∞"));
        QVERIFY(okEnabled(&dialog));
        // Nothing changes before OK.
        QCOMPARE(test.testCount(), 0);
        dialog.accept();
        QCOMPARE(test.testCount(), 1);
        QCOMPARE(static_cast<const TarnRangeTest*>(test.testAt(0))->field(), int(Tarn::DefectWidthRole));
        const QList<Range> ranges = rangesOf(test);
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(ranges.at(0).low, 0.0);
        QCOMPARE(ranges.at(0).high, inf);
    }

    void storedRangesShowUnderTheCurrentLimits_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("shownLow");
        QTest::addColumn<double>("writtenLow");
        QTest::addColumn<double>("writtenHigh");
        // The lower limit of minus infinity lies under the minimum, so the box shows 0.5, and 0.5
        // is also what accepting writes back.
        QTest::newRow("default test") << 1.0 << 2 << 0.5 << 999999.0 << -inf << inf << 0.5 << 0.5 << inf;
        // A value passes through the shown decimals on its way back.
        QTest::newRow("inches") << 25.4 << 4 << 0.0 << 999999.0 << 10.0 << 50.8 << 0.3937 << 0.3937 * 25.4 << 50.8;
        // A stored 0 is raised to the minimum of 3 and written back as 3, although nobody edited
        // the row.
        QTest::newRow("repeat count minimum") << 1.0 << 0 << 3.0 << 999999.0 << 0.0 << inf << 3.0 << 3.0 << inf;
        // The stored 500 exceeds the maximum of 400 and turns into an open end. It comes back as
        // infinity, neither as 500 nor as 400.
        QTest::newRow("above the maximum is open") << 1.0 << 1 << 0.0 << 400.0 << 10.0 << 500.0 << 10.0 << 10.0 << inf;
    }
    void storedRangesShowUnderTheCurrentLimits()
    {
        QFETCH(double, scale);
        QFETCH(int, decimals);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, shownLow);
        QFETCH(double, writtenLow);
        QFETCH(double, writtenHigh);
        TarnOrTest test;
        test.addTest(new TarnRangeTest(Tarn::DefectLengthRole, low, high));
        TarnRangeDialog dialog(Tarn::DefectLengthRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, scale);
        // The constructor has already made the row from the stored limits. The limits and decimals
        // set from here on must still apply to it, or the cases with a raised minimum would show
        // the stored value.
        dialog.setMin(minimum);
        dialog.setMax(maximum);
        dialog.setDecimals(decimals);
        QCOMPARE(dialog.rows().size(), 1);
        QCOMPARE(lower(dialog.rows().at(0))->value(), shownLow);
        dialog.accept();
        const QList<Range> ranges = rangesOf(test);
        QCOMPARE(ranges.size(), 1);
        // In the inches case 10 / 25.4 = 0.39370..., shown as 0.3937, and 0.3937 * 25.4 = 9.99998
        // is written. The tolerance absorbs rounding in the multiplication but still tells 9.99998
        // from 10. On failure the value is printed with 17 digits, enough to identify the double.
        QVERIFY2(std::abs(ranges.at(0).low - writtenLow) < 1e-9, qPrintable(QString::number(ranges.at(0).low, 'g', 17)));
        QCOMPARE(ranges.at(0).high, writtenHigh);
    }

    void theMaximumTypedInIsAnOpenEnd()
    {
        TarnOrTest test;
        TarnRangeDialog dialog(Tarn::DefectContrastRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        dialog.setMax(400.0);
        dialog.setDecimals(1);
        TarnRangeWidget* row = dialog.rows().at(0);
        // Typing the maximum means "no upper end". That leaves room for a lower limit of 400 as
        // well, and the result is 400 to infinity instead of the single point 400.
        type(upper(row), 400.0);
        type(lower(row), 400.0);
        QCOMPARE(upper(row)->text(), QStringLiteral("∞"));
        dialog.accept();
        // value(0) gives a Range of zeros if the list is empty, so a missing range fails the
        // comparison instead of reading past the end.
        QCOMPARE(rangesOf(test).value(0).low, 400.0);
        QCOMPARE(rangesOf(test).value(0).high, inf);
    }

    void boundsAreKeptInOrder()
    {
        TarnOrTest test;
        TarnRangeDialog dialog(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        dialog.setDecimals(2);
        TarnRangeWidget* row = dialog.rows().at(0);
        type(upper(row), 2.0);
        // The bound edited last wins: the lower limit 5 stays and pulls the upper one from 2 up to
        // 5.
        type(lower(row), 5.0);
        QCOMPARE(upper(row)->value(), 5.0);
        QCOMPARE(lower(row)->value(), 5.0);
    }

    void rowsAreAddedRemovedAndWrittenInOrder()
    {
        TarnOrTest test;
        // The exact match comes first on purpose: the range is child 1 of the test but row 0 of
        // the dialog, so the two indices must not be mixed up.
        test.addTest(new TarnExactMatchTest(Tarn::DefectDiameterRole, 4.0));
        test.addTest(new TarnRangeTest(Tarn::DefectDiameterRole, 10.0, 20.0));
        TarnRangeDialog dialog(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        dialog.setTitle(QStringLiteral("Diameter (mm)"));
        dialog.setDecimals(2);
        // Only the range child has a row, and it is a copy: the test keeps its own child.
        QCOMPARE(dialog.rows().size(), 1);
        QVERIFY(dialog.rows().at(0)->test() != test.testAt(1));
        auto* add = dialog.findChild<QToolButton*>(QStringLiteral("_pbtnAddRange"));
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(dialog.rows().size(), 2);
        // Gives 15 to infinity, which overlaps the 10 to 20 of the first row. The rows must not be
        // merged when they are written.
        type(lower(dialog.rows().at(1)), 15.0);
        QTest::mouseClick(add, Qt::LeftButton);
        GuiScreenshot::save(&dialog, QStringLiteral("tarnrangedialog"));
        // The third row goes again; removing every row disables OK, "+" enables it.
        QTest::mouseClick(dialog.rows().at(2)->findChild<QToolButton*>(QStringLiteral("_pbtnRemoveWidget")), Qt::LeftButton);
        QCOMPARE(dialog.rows().size(), 2);
        QVERIFY(okEnabled(&dialog));
        ModalDialogDriver driver;
        // exec() blocks in an event loop of its own, so the click on OK has to be arranged before
        // the call.
        driver.whenShown([](QDialog* shown) {
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("_pbtnOk")), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.result(), TarnDialog::Ok);
        // Overlapping ranges stay two tests, in row order; the exact match is gone.
        const QList<Range> ranges = rangesOf(test);
        QCOMPARE(ranges.size(), 2);
        QCOMPARE(ranges.at(0).low, 10.0);
        QCOMPARE(ranges.at(0).high, 20.0);
        QCOMPARE(ranges.at(1).low, 15.0);
        QCOMPARE(ranges.at(1).high, inf);
    }

    void removingTheLastRowDisablesOk()
    {
        TarnOrTest test;
        TarnRangeDialog dialog(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        dialog.show();
        QTest::mouseClick(dialog.rows().at(0)->findChild<QToolButton*>(QStringLiteral("_pbtnRemoveWidget")), Qt::LeftButton);
        // The row leaves the list within the click itself, so rows() and the state of OK can be
        // checked straight away.
        QVERIFY(dialog.rows().isEmpty());
        QVERIFY(!okEnabled(&dialog));
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("_pbtnAddRange")), Qt::LeftButton);
        QVERIFY(okEnabled(&dialog));
    }

    void closingLeavesTheTestAlone()
    {
        TarnOrTest test;
        test.addTest(new TarnRangeTest(Tarn::DefectDiameterRole, 1.0, 2.0));
        TarnRangeDialog dialog(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        // Changes the row's copy only. The rejected dialog has to leave the stored 1.0 in place.
        type(lower(dialog.rows().at(0)), 1.5);
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* shown) { shown->reject(); });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QCOMPARE(rangesOf(test).value(0).low, 1.0);
    }

    void aNewScaleReachesOnlyNewRows()
    {
        TarnOrTest test;
        test.addTest(new TarnRangeTest(Tarn::DefectDiameterRole, 10.0, inf));
        TarnRangeDialog dialog(Tarn::DefectDiameterRole, &test, nullptr, QPoint(), TarnDialog::Center, nullptr, 1.0);
        // A row keeps the scale it was made with. If the new one reached the first row, its shown
        // 10 would be written as 10 * 2 = 20. The added row stores 3 * 2 = 6.
        dialog.setScale(2.0);
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("_pbtnAddRange")), Qt::LeftButton);
        QCOMPARE(dialog.rows().at(0)->scale(), 1.0);
        QCOMPARE(dialog.rows().at(1)->scale(), 2.0);
        type(lower(dialog.rows().at(1)), 3.0);
        dialog.accept();
        QCOMPARE(rangesOf(test).value(0).low, 10.0);
        QCOMPARE(rangesOf(test).value(1).low, 6.0);
    }

    void lanesArePreCheckedAndWrittenInLaneOrder_data()
    {
        QTest::addColumn<QList<double>>("stored");
        QTest::addColumn<QList<int>>("checked");
        // Cut, not rounded: 3.7 checks lane 3 and is written back as 3.0.
        QTest::newRow("truncated") << QList<double>{1.0, 3.7} << QList<int>{1, 3};
        // Cutting goes towards zero, so -0.5 becomes 0. Rounding down would give -1, which has no
        // button.
        QTest::newRow("minus half is lane 0") << QList<double>{-0.5} << QList<int>{0};
        // The 16 buttons stand for lanes 0 to 15, so 16 is the first value beyond them. Accepting
        // drops the values without a button, and only 9 is written.
        QTest::newRow("no button") << QList<double>{16.0, -1.0, 9.0} << QList<int>{9};
        // NaN, infinity and 1e300 do not fit an int and must be sorted out before the conversion,
        // without losing the valid 4 behind them.
        QTest::newRow("not finite or too large") << QList<double>{std::nan(""), inf, 1e300, 4.0} << QList<int>{4};
        // 2.0 and 2.2 are both lane 2, so two stored tests become one when written.
        QTest::newRow("twice the same lane") << QList<double>{2.0, 2.2} << QList<int>{2};
    }
    void lanesArePreCheckedAndWrittenInLaneOrder()
    {
        QFETCH(QList<double>, stored);
        QFETCH(QList<int>, checked);
        TarnOrTest test;
        for (double value : stored)
            test.addTest(new TarnExactMatchTest(Tarn::LaneIndexRole, value));
        TarnLaneNumberSelectionDialog dialog(&test, nullptr, QPoint(), TarnDialog::Center);
        QCOMPARE(dialog.buttons().size(), 16);
        QCOMPARE(dialog.selectedIds(), checked);
        // A choice that opens checked can be confirmed as it stands.
        QVERIFY(okEnabled(&dialog));
        dialog.accept();
        // The expected values are built from the checked lanes, so they are whole numbers in
        // ascending order whatever was stored.
        QList<double> written;
        for (int lane : checked)
            written.append(double(lane));
        QCOMPARE(valuesOf(test, Tarn::LaneIndexRole), written);
    }

    void lanesClickedOutOfOrderAreWrittenInOrder()
    {
        TarnOrTest test;
        // A range on the lane field is no exact match and checks no button, so OK starts disabled.
        // Accepting replaces it; otherwise valuesOf() would return an empty list.
        test.addTest(new TarnRangeTest(Tarn::LaneIndexRole, 0.0, 3.0));
        TarnLaneNumberSelectionDialog dialog(&test, nullptr, QPoint(), TarnDialog::Center);
        dialog.setTitle(QStringLiteral("Lane number"));
        QVERIFY(!okEnabled(&dialog));
        dialog.show();
        // Clicked as 3, then 1, while 1, 3 is expected in the test, so the order of the buttons
        // decides and not that of the clicks.
        QTest::mouseClick(dialog.buttons().at(3), Qt::LeftButton);
        QTest::mouseClick(dialog.buttons().at(1), Qt::LeftButton);
        // A click only toggles its button and must not close the dialog, or a second lane could
        // not be chosen.
        QVERIFY(dialog.isVisible());
        QVERIFY(okEnabled(&dialog));
        GuiScreenshot::save(&dialog, QStringLiteral("tarnlanenumberselectiondialog"));
        dialog.accept();
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        QCOMPARE(valuesOf(test, Tarn::LaneIndexRole), (QList<double>{1.0, 3.0}));
    }

    void shadeClassesArePreCheckedAndWritten()
    {
        TarnClassInfo dark, light, mixed;
        dark.setName(QStringLiteral("Dark"));
        light.setName(QStringLiteral("Light"));
        mixed.setName(QStringLiteral("Mixed"));
        TarnOrTest test;
        test.addTest(new TarnExactMatchTest(Tarn::DefectShadeClassRole, 2.0));
        TarnShadeClassSelectionDialog dialog(&test, nullptr, QPoint(), TarnDialog::Center);
        QVERIFY(dialog.buttons().isEmpty());
        // The dialog has no buttons until this call, so the stored 2.0 can only be matched here.
        // It checks the third button, Mixed.
        dialog.setButtons(TarnClassInfoButton::createButtons({dark, light, mixed}));
        QCOMPARE(dialog.selectedIds(), QList<int>{2});
        QVERIFY(okEnabled(&dialog));
        dialog.accept();
        QCOMPARE(valuesOf(test, Tarn::DefectShadeClassRole), QList<double>{2.0});

        // A null test checks nothing and accepting only closes.
        TarnShadeClassSelectionDialog empty(nullptr, nullptr, QPoint(), TarnDialog::Center);
        empty.setButtons(TarnClassInfoButton::createButtons({dark, light, mixed}));
        QVERIFY(empty.selectedIds().isEmpty());
        empty.accept();
    }
};

// The test object does not need the fixture itself, but its dialogs need the application, so the
// fixture is created first and lives until the tests have run.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnRangeEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnrangeeditors.moc"
