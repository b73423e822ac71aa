// The rules view and its rows on the defect configuration of the harness engine: rules
// read into rows and built back, the parts a row cannot show left out, measurements
// added, edited and removed through their editors, classes chosen, rows added with the
// first free class, removed after a confirmation, sorted by a measurement, and rules that
// follow their classes after the classes were edited.
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnexactmatchtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/tarn.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarnaddmeasurementdialog.h"
#include "ui/classifier/tarnclassificationruleview.h"
#include "ui/classifier/tarnclassificationrulewidget.h"
#include "ui/classifier/tarndefectclassifierconfig.h"
#include "ui/classifier/tarnmeasurementbutton.h"
#include "ui/classifier/tarnrangedialog.h"
#include "ui/widgets/tarnselectionbutton.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <limits>

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Builds the shape a row shows as one measurement button: an OR of range tests that all use the
// same field. An empty list of limits gives an OR test without children.
TarnOrTest* ranges(int field, std::initializer_list<std::pair<double, double>> limits)
{
    auto* test = new TarnOrTest;
    for (const auto& limit : limits)
        test->addTest(new TarnRangeTest(field, limit.first, limit.second));
    return test;
}

// The counterpart of ranges() for fields compared with single values, such as lane numbers: {2.0,
// 5.0} accepts lane 2 or lane 5.
TarnOrTest* values(int field, std::initializer_list<double> list)
{
    auto* test = new TarnOrTest;
    for (double value : list)
        test->addTest(new TarnExactMatchTest(field, value));
    return test;
}

// Joins the measurements with AND; without children the rule has no conditions at all. The class
// index is a position in the configured class list, or a negative value for a special class: -1
// undefined, -2 rejected.
TarnClassificationRule ruleOf(std::initializer_list<TarnClassificationTest*> children, int classIndex)
{
    auto* test = new TarnAndTest;
    for (TarnClassificationTest* child : children)
        test->addTest(child);
    return TarnClassificationRule(test, classIndex);
}

// The id stays with a class when the list changes, whereas rules store the class's position in the
// list; rulesFollowTheirClasses() depends on that difference.
TarnClassInfo makeClass(const QString& name, int id, int priority)
{
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(id);
    info.setPriority(priority);
    return info;
}

// A button's id is the field it tests. The ids come in button order, so comparing the lists checks
// the order of the measurements as well as their presence.
QList<int> buttonIds(const TarnClassificationRuleWidget* row)
{
    QList<int> ids;
    for (const TarnMeasurementButton* button : row->measurementButtons())
        ids.append(button->id());
    return ids;
}

// The newest dialog on screen, which is the one a modal run waits for.
TarnDialog* newestDialog()
{
    const QList<TarnDialog*> dialogs = TarnDialog::instances();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

// The button must exist under that object name, as the result of the search is used unchecked.
void clickRowButton(QWidget* dialog, const char* name)
{
    QTest::mouseClick(dialog->findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
}

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

// The tests build a single row or a whole view as a local object on the configuration that init()
// makes anew. Where a click opens a dialog, the steps inside it are registered with
// ModalDialogDriver beforehand, because the dialog may run its own event loop within the click.
// Rows are checked through their changed signal and the rule they build; views also through
// hasRulesChanged() and the rules stored in the configuration.
class TstTarnClassificationRules : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnClassificationRules(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // Qt Test runs this before each test function and cleanup() after it, so no test sees the
    // classes or rules of another.
    void init()
    {
        QVERIFY(_fixture.connectHarnessEngine());
        _config = std::make_unique<TarnDefectClassifierConfig>(TarnApplicationFixture::pageServices());
        // The ids 10 to 12 differ from the positions 0 to 2, so confusing the two would show up in
        // the results.
        _config->setClassInfos({makeClass("Hole", 10, 0), makeClass("Spot", 11, 1), makeClass("Streak", 12, 2)});
        // Starts from an unchanged state, so that hasRulesChanged() later reflects only what the
        // test itself did.
        _config->setChanged(false, false);
    }
    void cleanup()
    {
        // A dialog left open would be taken for the current one by newestDialog() in the next
        // test.
        QVERIFY(TarnDialog::instances().isEmpty());
        _config.reset();
        app()->disconnectFromServer();
    }

    void aRuleIsReadIntoButtonsAndBuiltBack()
    {
        const TarnClassificationRule rule =
            ruleOf({ranges(1002, {{1.0, 2.0}}), values(Tarn::LaneIndexRole, {2.0, 5.0})}, 1);
        TarnClassificationRuleWidget row(_config.get(), 0);
        row.setRule(rule);
        // One button per field, not per value: the two lanes share a button. The 5 is the value of
        // Tarn::LaneIndexRole.
        QCOMPARE(buttonIds(&row), (QList<int>{1002, 5}));
        QCOMPARE(row.classIndex(), 1);
        QCOMPARE(row.rule(), rule);
        // The row works on copies.
        QVERIFY(row.measurementButtons().at(0)->test() != static_cast<TarnAndTest*>(rule.test())->testAt(0));
        // Equal content is not enough here: with a shared record, a change to the built rule could
        // reach the one that was loaded.
        QVERIFY(!row.rule().sharesRecordWith(rule));
    }

    // Each rejected part breaks a different condition: mixed tests two fields, the bare range on
    // 1001 has no OR around it, nested holds an AND instead of a simple test, and kinds puts a
    // range and an exact match together.
    void partsARowCannotShowAreLeftOut()
    {
        auto* mixed = new TarnOrTest;
        mixed->addTest(new TarnRangeTest(1002, 0.0, 1.0));
        mixed->addTest(new TarnRangeTest(1003, 0.0, 1.0));
        auto* nested = new TarnOrTest;
        // The AND test is taken out of the temporary rule so that it can become a child of the OR
        // test.
        nested->addTest(ruleOf({ranges(1002, {{0.0, 1.0}})}, 0).takeTest());
        auto* kinds = new TarnOrTest;
        kinds->addTest(new TarnRangeTest(5, 0.0, 1.0));
        kinds->addTest(new TarnExactMatchTest(5, 1.0));
        const TarnClassificationRule rule = ruleOf(
            {mixed, new TarnRangeTest(1001, 0.0, 1.0), nested, kinds, new TarnOrTest, ranges(1004, {{3.0, inf}})}, 0);
        TarnClassificationRuleWidget row(_config.get(), 0);
        row.setRule(rule);
        // The empty OR test stays (it matches nothing), under field -1.
        QCOMPARE(buttonIds(&row), (QList<int>{-1, 1004}));
        // Two of the six parts remain, in their original order.
        QCOMPARE(row.rule(), ruleOf({new TarnOrTest, ranges(1004, {{3.0, inf}})}, 0));
    }

    void aRowWithoutMeasurementsMatchesEverything()
    {
        TarnClassificationRuleWidget row(_config.get(), 3);
        row.setRule(ruleOf({}, Tarn::iRejectedClassIndex));
        const TarnClassificationRule rule = row.rule();
        // Checks the kind first, because the cast in the next step is unchecked.
        QCOMPARE(rule.test()->type(), 0);
        QCOMPARE(static_cast<TarnAndTest*>(rule.test())->testCount(), 0);
        QCOMPARE(rule.classIndex(), -2);
        // Indexes count from 0 and labels from 1, so row 3 shows "4".
        QCOMPARE(row.findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text(), QStringLiteral("4"));
        row.setRowIndex(4);
        QCOMPARE(row.findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text(), QStringLiteral("5"));
    }

    // Only the chosen field moves: 1001, 1003, 1002 becomes 1002, 1001, 1003, with the others
    // keeping their order. The two cases in which nothing moves must not signal a change.
    void sortingMovesTheMeasurementToTheFront_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("signalled");
        QTest::newRow("moved") << QList<int>{1001, 1003, 1002} << QList<int>{1002, 1001, 1003} << true;
        QTest::newRow("already first") << QList<int>{1002, 1001} << QList<int>{1002, 1001} << false;
        QTest::newRow("absent") << QList<int>{1001, 1003} << QList<int>{1001, 1003} << false;
    }
    void sortingMovesTheMeasurementToTheFront()
    {
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, after);
        QFETCH(bool, signalled);
        TarnClassificationRuleWidget row(_config.get(), 0);
        for (int field : before)
            row.addMeasurement(field, ranges(field, {{0.0, inf}}));
        // Created after the measurements were added, so that only the sorting is counted.
        QSignalSpy changed(&row, &TarnClassificationRuleWidget::changed);
        row.sortByField(1002);
        QCOMPARE(buttonIds(&row), after);
        QCOMPARE(changed.count(), signalled ? 1 : 0);
    }

    void aMeasurementIsEditedAndRemovedInItsEditor()
    {
        TarnClassificationRuleWidget row(_config.get(), 0);
        row.setRule(ruleOf({ranges(1002, {{1.0, 2.0}})}, 0));
        QSignalSpy changed(&row, &TarnClassificationRuleWidget::changed);
        ModalDialogDriver driver;
        driver.whenShown([](QDialog*) {
            auto* editor = qobject_cast<TarnRangeDialog*>(newestDialog());
            QVERIFY(editor);
            // isHidden() asks about the button itself, independent of whether its parents are on
            // screen.
            QVERIFY(!editor->findChild<QPushButton*>(QStringLiteral("_pbtnRemove"))->isHidden());
            QTest::mouseClick(editor->findChild<QToolButton*>(QStringLiteral("_pbtnAddRange")), Qt::LeftButton);
            clickRowButton(editor, "_pbtnOk");
        });
        QTest::mouseClick(row.measurementButtons().at(0), Qt::LeftButton);
        // Polled, because the editor need not have finished by the time the click returns; the
        // same holds for the signal that follows.
        QTRY_VERIFY(driver.handled());
        QTRY_COMPARE(changed.count(), 1);
        const auto* test = row.measurementButtons().at(0)->test();
        // The loaded range and the one added in the editor; the button shows one label for each.
        QCOMPARE(test->testCount(), 2);
        QCOMPARE(row.measurementButtons().at(0)->findChildren<QLabel*>(QStringLiteral("displayValue")).size(), 2);

        driver.whenShown([](QDialog*) { clickRowButton(newestDialog(), "_pbtnRemove"); });
        QTest::mouseClick(row.measurementButtons().at(0), Qt::LeftButton);
        QTRY_VERIFY(driver.handled());
        // The count runs on through the whole test: 1 after the edit, 2 after the removal.
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(row.measurementButtons().isEmpty());

        // A cancelled editor changes nothing.
        row.addMeasurement(5, values(5, {1.0}));
        driver.whenShown([](QDialog*) { newestDialog()->reject(); });
        QTest::mouseClick(row.measurementButtons().at(0), Qt::LeftButton);
        QTRY_VERIFY(driver.handled());
        // The absence of a signal cannot be polled for, so a late one gets a short time to arrive.
        QTest::qWait(20);
        // Still 2, although a measurement was added in between: addMeasurement() called from code
        // does not signal.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(row.rule(), ruleOf({values(5, {1.0})}, 0));
    }

    void aMeasurementIsAddedThroughItsEditor()
    {
        TarnClassificationRuleWidget row(_config.get(), 0);
        row.setRule(ruleOf({ranges(1002, {{1.0, 2.0}})}, 0));
        QSignalSpy changed(&row, &TarnClassificationRuleWidget::changed);
        ModalDialogDriver driver;
        QList<int> offered;
        // Capturing by reference works because the handler runs within the click below, while
        // offered is still in scope.
        driver.whenShown([&](QDialog* shown) {
            auto* add = qobject_cast<TarnAddMeasurementDialog*>(shown);
            QVERIFY(add);
            // The ids are gathered in button order, so the position of field 5 in this list is
            // also the position of the lane button.
            for (TarnPushButton* button : add->buttons())
                offered.append(button->id());
            GuiScreenshot::save(add, QStringLiteral("tarnaddmeasurementdialog"));
            // The lane editor opens inside the dialog (so the driver, which watches
            // windows, cannot see it); its first run is cancelled.
            TarnPushButton* lane = add->buttons().at(int(offered.indexOf(5)));
            // The timer has to be set before the click, which does not return until the lane
            // editor closes; it fires inside the editor's event loop.
            QTimer::singleShot(50, [] { newestDialog()->reject(); });
            QTest::mouseClick(lane, Qt::LeftButton);
            // Cancelling the inner editor leaves the outer dialog open and the lane unselected, so
            // the same button can be clicked again.
            QVERIFY(add->isVisible());
            QVERIFY(!lane->checked());
            // The second run picks the button at position 7 and accepts, which yields the lane
            // value 7.0 in the final rule.
            QTimer::singleShot(50, [] {
                auto* lanes = qobject_cast<TarnSelectionDialog*>(newestDialog());
                QTest::mouseClick(lanes->buttons().at(7), Qt::LeftButton);
                clickRowButton(lanes, "_pbtnOk");
            });
            QTest::mouseClick(lane, Qt::LeftButton);
        });
        QTest::mouseClick(row.findChild<QToolButton*>(QStringLiteral("addNewMeasurementButton")), Qt::LeftButton);
        QVERIFY(driver.handled());
        // Every measurement but the diameter, which the rule already tests.
        QCOMPARE(offered.size(), 13);
        QVERIFY(!offered.contains(1002));
        QCOMPARE(changed.count(), 1);
        // The new measurement goes behind the existing one.
        QCOMPARE(row.rule(), ruleOf({ranges(1002, {{1.0, 2.0}}), values(5, {7.0})}, 0));
    }

    void aClassIsChosen()
    {
        TarnClassificationRuleWidget row(_config.get(), 0);
        row.setRule(ruleOf({}, 0));
        QSignalSpy changed(&row, &TarnClassificationRuleWidget::changed);
        ModalDialogDriver driver;
        driver.whenShown([](QDialog*) {
            auto* selection = qobject_cast<TarnSelectionDialog*>(newestDialog());
            // Three classes are configured and five entries offered, so two special ones are
            // added; rejected is at position 3 and gives the class index -2.
            QCOMPARE(selection->buttons().size(), 5);
            QTest::mouseClick(selection->buttons().at(3), Qt::LeftButton);   // rejected
        });
        QTest::mouseClick(row.findChild<TarnClassInfoButton*>(QStringLiteral("_pClass")), Qt::LeftButton);
        QVERIFY(driver.handled());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(row.classIndex(), -2);
        QCOMPARE(row.findChild<TarnClassInfoButton*>(QStringLiteral("_pClass"))->classInfo().name(), QStringLiteral("Rejected"));
    }

    void newRulesTakeTheFirstFreeClass()
    {
        TarnClassificationRuleView view;
        view.setRuleClassifierConfig(_config.get());
        view.setRules({ruleOf({}, 0), ruleOf({}, 2)});
        // Loading rules into the view does not count as a change by the user.
        QVERIFY(!_config->hasRulesChanged());
        auto* add = view.findChild<QToolButton*>(QStringLiteral("_pbtnAddNewWidget"));
        QTest::mouseClick(add, Qt::LeftButton);
        // Classes 0 and 2 are in use, which leaves 1 as the first free one.
        QCOMPARE(view.rows().last()->classIndex(), 1);
        QVERIFY(_config->hasRulesChanged());
        QCOMPARE(_config->rules().size(), 3);
        QTest::mouseClick(add, Qt::LeftButton);
        // All three classes now have a rule, so the next row gets -1.
        QCOMPARE(view.rows().last()->classIndex(), -1);
        QCOMPARE(view.rows().last()->findChild<TarnClassInfoButton*>()->classInfo().name(), QStringLiteral("Undefined"));
    }

    void removalAsksFirst()
    {
        TarnClassificationRuleView view;
        view.setRuleClassifierConfig(_config.get());
        view.setRules({ruleOf({}, 0), ruleOf({ranges(1002, {{0.0, 1.0}})}, 1), ruleOf({}, 2), ruleOf({}, -2)});
        ModalDialogDriver driver;
        driver.whenShown([](QDialog*) { clickRowButton(newestDialog(), "_pbtnNo"); });
        QTest::mouseClick(view.rows().at(1)->findChild<QToolButton*>(QStringLiteral("_pbtnRemoveRow")), Qt::LeftButton);
        QVERIFY(driver.handled());
        // Answering no leaves the rows and the change state as they were.
        QCOMPARE(view.rows().size(), 4);
        QVERIFY(!_config->hasRulesChanged());

        driver.whenShown([](QDialog* shown) {
            QCOMPARE(newestDialog()->title(), QStringLiteral("Remove rule?"));
            QVERIFY(shown->findChild<QPushButton*>(QStringLiteral("_pbtnCancel"))->isHidden());
            clickRowButton(newestDialog(), "_pbtnYes");
        });
        QTest::mouseClick(view.rows().at(1)->findChild<QToolButton*>(QStringLiteral("_pbtnRemoveRow")), Qt::LeftButton);
        QVERIFY(driver.handled());
        QCOMPARE(view.rows().size(), 3);
        // The rows below the removed one move up, so the indexes stay 0, 1, 2 without a gap.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(view.rows().at(i)->rowIndex(), i);
        // The removal has reached the configuration too: the rule for class 1 is gone and the
        // others keep their order.
        QCOMPARE(_config->rules(), (QList<TarnClassificationRule>{ruleOf({}, 0), ruleOf({}, 2), ruleOf({}, -2)}));
    }

    void sortingBringsTheRulesWithTheMeasurementUp()
    {
        TarnClassificationRuleView view;
        view.setRuleClassifierConfig(_config.get());
        // A, B, C, D by their classes; B and D test the contrast, last in B.
        view.setRules({ruleOf({ranges(1002, {{0.0, 1.0}})}, 0),
                       ruleOf({ranges(1002, {{0.0, 1.0}}), ranges(1001, {{5.0, 9.0}})}, 1),
                       ruleOf({}, 2), ruleOf({ranges(1001, {{1.0, 2.0}})}, -2)});
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* shown) {
            QCOMPARE(shown->objectName(), QStringLiteral("sortRulesDialog"));
            auto* sort = qobject_cast<TarnSelectionDialog*>(shown);
            QTest::mouseClick(sort->buttons().at(1), Qt::LeftButton);   // contrast
        });
        QTest::mouseClick(view.findChild<QToolButton*>(QStringLiteral("_pbtnSort")), Qt::LeftButton);
        QVERIFY(driver.handled());
        QList<int> order;
        for (const TarnClassificationRuleWidget* row : view.rows())
            order.append(row->classIndex());
        // D (-2) and B (1) test the contrast and come before A and C, which keep their order; D
        // ends up ahead of B although it stood below it.
        QCOMPARE(order, (QList<int>{-2, 1, 0, 2}));
        // The measurement also moves to the front within the row: B held 1002, 1001 before.
        QCOMPARE(buttonIds(view.rows().at(1)), (QList<int>{1001, 1002}));
        for (int i = 0; i < 4; ++i)
            QCOMPARE(view.rows().at(i)->rowIndex(), i);
        QVERIFY(_config->hasRulesChanged());
        view.resize(520, 260);
        GuiScreenshot::save(&view, QStringLiteral("tarnclassificationruleview"));
    }

    void rulesFollowTheirClasses()
    {
        TarnClassificationRuleView view;
        view.setRuleClassifierConfig(_config.get());
        view.setRules({ruleOf({}, 0), ruleOf({}, 1), ruleOf({}, 2), ruleOf({}, -2)});
        // Spot is deleted; Streak moves up to position 1.
        _config->setClassInfos({makeClass("Hole", 10, 0), makeClass("Streak", 12, 1)});
        // The stored positions are brought in line with the new list. Without this, the rule for
        // Spot, position 1, would silently apply to Streak.
        view.checkClassInfos();
        QList<int> order;
        for (const TarnClassificationRuleWidget* row : view.rows())
            order.append(row->classIndex());
        // Hole stays at 0, deleted Spot becomes undefined, Streak goes from 2 to 1, and rejected,
        // which is no list position, keeps -2.
        QCOMPARE(order, (QList<int>{0, -1, 1, -2}));
        QCOMPARE(_config->rules().at(2).classIndex(), 1);
    }

    // A rule whose top test is a bare range and a default-constructed rule get no row. As
    // view.rules() then holds just the two AND rules, the skipped ones are not carried along.
    void onlyAndRulesGetRows()
    {
        TarnClassificationRuleView view;
        view.setRuleClassifierConfig(_config.get());
        view.setRules({ruleOf({}, 0), TarnClassificationRule(new TarnRangeTest(1002, 0.0, 1.0), 1),
                       TarnClassificationRule(), ruleOf({}, 2)});
        QCOMPARE(view.rows().size(), 2);
        QCOMPARE(view.rules(), (QList<TarnClassificationRule>{ruleOf({}, 0), ruleOf({}, 2)}));
    }

private:
    TarnApplicationFixture& _fixture;
    // Rows and views get this as a raw pointer. They are locals of the test functions, so they are
    // gone before cleanup() destroys the configuration.
    std::unique_ptr<TarnDefectClassifierConfig> _config;
};

// One application fixture serves the whole run. It is declared before the test object, which keeps
// a reference to it, and so is destroyed after it.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnClassificationRules test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnclassificationrules.moc"
