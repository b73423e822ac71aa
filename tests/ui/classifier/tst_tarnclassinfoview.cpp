// The classes view, its rows and the two class dialogs on the harness engine: priorities
// follow the rows, moves and confirmed removals publish the whole list, new classes get
// ids no class has, the outputs choice is what the operator checked, the storage choice, the
// validity of a class definition, and the class selection grid with the rejected class
// and the class defined on the spot.
#include "core/classification/tarnoutputinfo.h"
#include "core/tarn.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/toolkit/tarncolorpicker.h"
#include "gui/toolkit/tarnnameselector.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarnclassinforowwidget.h"
#include "ui/classifier/tarnclassinfoview.h"
#include "ui/classifier/tarnclassproperties.h"
#include "ui/classifier/tarnclassselectiondialog.h"
#include "ui/dialogs/tarnmultiselectiondialog.h"
#include "ui/classifier/tarnproductclassifierconfig.h"
#include "ui/widgets/tarntextbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Builds the class a test starts from. The channels become a matrix with one row per channel and a
// single column, so {0, 2} gives 2 x 1 and the default empty list gives no rows. Colour and
// storage level are left as TarnClassInfo sets them; a test that depends on the storage level sets
// it itself.
TarnClassInfo makeClass(const QString& name, int id, int priority, QList<int> channels = {})
{
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(id);
    info.setPriority(priority);
    info.setOutputChannels(JivMatrix<int>(int(channels.size()), 1, channels));
    return info;
}

// Reads column 0 row by row, the reverse of how makeClass lays the channels out, so that a test
// can compare plain lists. A class without channels gives an empty list.
QList<int> channelsOf(const TarnClassInfo& info)
{
    QList<int> channels;
    for (int row = 0; row < info.outputChannels().rows(); ++row)
        channels.append(info.outputChannels().at(row, 0));
    return channels;
}

// Takes the last registered instance, which has to be the dialog on top when one dialog opens
// another. The result is null while no dialog exists, so the callers ask for it from callbacks
// that run while a dialog is open.
TarnDialog* newestDialog()
{
    const QList<TarnDialog*> dialogs = TarnDialog::instances();
    return dialogs.isEmpty() ? nullptr : dialogs.last();
}

// Finds the child by object name, so renaming a widget breaks the tests at run time and not at
// build time. QVERIFY2 returns from this helper alone: a missing child marks the test as failed,
// but the calling function goes on with its next statement.
void click(QWidget* widget, const char* name)
{
    QWidget* child = widget->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(child, name);
    QTest::mouseClick(child, Qt::LeftButton);
}

QString buttonTitle(QWidget* row, const char* name)
{
    return row->findChild<TarnPushButton*>(QLatin1String(name))->title();
}

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

// Every test function, and every data row, gets a newly connected harness engine and a new product
// classifier configuration from init. Edits made by one test therefore do not reach the next,
// while the application fixture is shared by the whole run.
class TstTarnClassInfoView : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnClassInfoView(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The engine is connected and given its outputs before the configuration is created. The three
    // outputs are what the outputs dialog offers, so channels 0 to 2 exist for the tests and
    // channel 7 does not.
    void init()
    {
        QVERIFY(_engine = _fixture.connectHarnessEngine());
        TarnOutputInfo red, horn, marker;
        red.setName(QStringLiteral("Red light"));
        horn.setName(QStringLiteral("Horn"));
        horn.setDuration(0);
        marker.setName(QStringLiteral("Marker"));
        _engine->preset("digitalOutputs", QVariantList{QVariant::fromValue(red), QVariant::fromValue(horn),
                                                       QVariant::fromValue(marker)});
        _config = std::make_unique<TarnProductClassifierConfig>(TarnApplicationFixture::pageServices());
    }
    // Undoes init in reverse order: the configuration goes before the connection it was created
    // under.
    void cleanup()
    {
        // The dialogs of a test are locals or closed by its callbacks, so one still registered
        // here was left behind, and the test fails even if its own checks passed.
        QVERIFY(TarnDialog::instances().isEmpty());
        _config.reset();
        app()->disconnectFromServer();
    }

    void rowsTakeTheirPrioritiesFromTheOrder()
    {
        TarnClassInfoView view;
        view.setRuleClassifierConfig(_config.get());
        // The given priorities 5, 2 and 9 disagree with the list order on purpose. Sorting by them
        // would put B first; the view keeps A, B, C and numbers them 0, 1, 2.
        view.setClasses({makeClass("A", 1, 5), makeClass("B", 2, 2), makeClass("C", 3, 9)});
        // Filling the view is not an edit: although the priorities were rewritten, nothing is
        // published to the configuration.
        QVERIFY(!_config->hasChanged());
        const QList<TarnClassInfo> classes = view.classes();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(classes.at(i).priority(), i);
        const QList<TarnClassInfoRowWidget*> rows = view.rows();
        const auto enabled = [](TarnClassInfoRowWidget* row, const char* name) {
            return row->findChild<QToolButton*>(QLatin1String(name))->isEnabled();
        };
        QVERIFY(!enabled(rows.at(0), "_pbtnUp"));
        QVERIFY(enabled(rows.at(0), "_pbtnDown"));
        QVERIFY(enabled(rows.at(1), "_pbtnUp") && enabled(rows.at(1), "_pbtnDown"));
        QVERIFY(!enabled(rows.at(2), "_pbtnDown"));
        // The row label counts from one while priorities count from zero, so the row with priority
        // 2 shows 3.
        QCOMPARE(rows.at(2)->findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text(), QStringLiteral("3"));
        view.resize(560, 200);
        GuiScreenshot::save(&view, QStringLiteral("tarnclassinfoview"));

        // A single row is first and last at once, so both of its move buttons are off. The rows
        // are fetched from the view again because the list above was taken before the classes were
        // replaced.
        view.setClasses({makeClass("Only", 1, 0)});
        QVERIFY(!enabled(view.rows().at(0), "_pbtnUp") && !enabled(view.rows().at(0), "_pbtnDown"));
    }

    void movingARowPublishesTheNewOrder()
    {
        TarnClassInfoView view;
        view.setRuleClassifierConfig(_config.get());
        view.setClasses({makeClass("A", 1, 0), makeClass("B", 2, 1), makeClass("C", 3, 2)});
        // The first row cannot go up and the last cannot go down. Both clicks land on disabled
        // buttons and must leave the configuration unchanged.
        click(view.rows().at(0), "_pbtnUp");
        click(view.rows().at(2), "_pbtnDown");
        QVERIFY(!_config->hasChanged());
        // Moving index 1 up turns A, B, C into B, A, C. Priorities and row numbers are renumbered
        // with the move, so B now has priority 0 and label 1.
        click(view.rows().at(1), "_pbtnUp");
        QCOMPARE(view.classes().at(0).name(), QStringLiteral("B"));
        QCOMPARE(view.classes().at(0).priority(), 0);
        QCOMPARE(view.rows().at(0)->findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text(), QStringLiteral("1"));
        QVERIFY(_config->hasClassInfosChanged());
        // Compares the whole list, since a move changes the priority of both rows that swap places
        // and not just that of the clicked one.
        QCOMPARE(_config->classInfos(), view.classes());
        // Moving B down again restores A at the top, and the configuration follows at once,
        // without any save.
        click(view.rows().at(0), "_pbtnDown");
        QCOMPARE(_config->classInfos().at(0).name(), QStringLiteral("A"));
    }

    void removalAsksFirst()
    {
        TarnClassInfoView view;
        view.setRuleClassifierConfig(_config.get());
        view.setClasses({makeClass("A", 1, 0), makeClass("B", 2, 1)});
        ModalDialogDriver driver;
        // The answer has to be registered before the click, because the click does not return
        // until the question is closed. Answering No must keep both rows and leave the
        // configuration unchanged.
        driver.whenShown([](QDialog*) { click(newestDialog(), "_pbtnNo"); });
        click(view.rows().at(0), "_pbtnRemoveRow");
        QVERIFY(driver.handled());
        QCOMPARE(view.rows().size(), 2);
        QVERIFY(!_config->hasChanged());
        driver.whenShown([](QDialog*) {
            QCOMPARE(newestDialog()->title(), QStringLiteral("Remove class?"));
            click(newestDialog(), "_pbtnYes");
        });
        click(view.rows().at(0), "_pbtnRemoveRow");
        QVERIFY(driver.handled());
        QCOMPARE(view.classes().size(), 1);
        // Uses value(0) and not at(0), so an empty list gives a default class and a failed
        // comparison instead of an out-of-range access. B moves up from priority 1 to 0.
        QCOMPARE(_config->classInfos().value(0).name(), QStringLiteral("B"));
        QCOMPARE(_config->classInfos().value(0).priority(), 0);
    }

    void aNewClassIsDefinedWithAFreeId()
    {
        TarnClassInfoView view;
        view.setRuleClassifierConfig(_config.get());
        // The harness counts 1, 2, ...: 1 is taken.
        view.setClasses({makeClass("A", 1, 0)});
        // New ids are generated by the configuration, so it has to know class A as well as the
        // view does; otherwise id 1 would count as free.
        _config->setClassInfos(view.classes());
        // Clears the change that the setup itself made, so that the check after the cancelled
        // dialog sees what the dialog did and nothing else.
        _config->setChanged(false, false);
        ModalDialogDriver driver;
        // Cancelling adds no row and publishes nothing, yet the id drawn for the definition is
        // used up, which decides the id expected at the end.
        driver.whenShown([](QDialog*) { newestDialog()->reject(); });
        click(&view, "_pbtnAddNewWidget");
        QVERIFY(driver.handled());
        QCOMPARE(view.rows().size(), 1);
        QVERIFY(!_config->hasChanged());

        driver.whenShown([](QDialog* shown) {
            auto* properties = qobject_cast<TarnClassProperties*>(shown);
            QVERIFY(properties);
            QCOMPARE(properties->title(), QStringLiteral("Define a new class"));
            auto* name = properties->findChild<QLineEdit*>(QStringLiteral("_peditName"));
            QCOMPARE(name->text(), QStringLiteral("Undefined"));
            // The placeholder name is preselected, so the typed text replaces it. Without the
            // selection the keys would add to it and the name would not be Crease.
            QCOMPARE(name->selectedText(), QStringLiteral("Undefined"));
            QTest::keyClicks(name, QStringLiteral("Crease"));
            GuiScreenshot::save(properties, QStringLiteral("tarnclassproperties"));
            click(properties, "_pbtnOk");
        });
        click(&view, "_pbtnAddNewWidget");
        QVERIFY(driver.handled());
        const QList<TarnClassInfo> classes = view.classes();
        QCOMPARE(classes.size(), 2);
        QCOMPARE(classes.at(1).name(), QStringLiteral("Crease"));
        QCOMPARE(classes.at(1).color(), QColor(Qt::red));
        QCOMPARE(classes.at(1).priority(), 1);
        // Id 2 went to the cancelled definition.
        QCOMPARE(classes.at(1).classId(), 3);
        QCOMPARE(_config->classInfos(), classes);
    }

    // The columns follow one pass through the dialog: the channels of the class, the button title
    // before, the ids checked on opening, the ids clicked, the channels after OK and the title
    // after. Channels count from zero and titles from one, so {0, 2} reads "1, 3" and -1 reads
    // "0".
    void theOutputsChoiceIsWhatTheOperatorChecked_data()
    {
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QList<int>>("clicked");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("shownAfter");
        // Both channels start checked, so clicking them unchecks them and the class ends with an
        // empty list.
        QTest::newRow("two channels unchecked") << QList<int>{0, 2} << "1, 3" << QList<int>{0, 2} << QList<int>{0, 2}
                                                << QList<int>{} << "No output";
        // The -1 forbids every output; left in place beside a checked channel it would
        // still switch nothing, invisibly.
        QTest::newRow("forbidden outputs, output 1 checked") << QList<int>{-1} << "0" << QList<int>{} << QList<int>{0}
                                                             << QList<int>{0} << "1";
        // Accepting without a click still replaces -1 by an empty list: the value has no button,
        // so it cannot survive as a checked choice.
        QTest::newRow("forbidden outputs, nothing checked") << QList<int>{-1} << "0" << QList<int>{} << QList<int>{}
                                                            << QList<int>{} << "No output";
        // Channel 7 has no button among the three outputs. The title still lists it as 8
        // beforehand, and accepting the dialog drops it, leaving channel 1.
        QTest::newRow("a channel the engine lacks") << QList<int>{1, 7} << "2, 8" << QList<int>{1} << QList<int>{}
                                                    << QList<int>{1} << "2";
    }
    void theOutputsChoiceIsWhatTheOperatorChecked()
    {
        QFETCH(QList<int>, channels);
        QFETCH(QString, shown);
        QFETCH(QList<int>, checked);
        QFETCH(QList<int>, clicked);
        QFETCH(QList<int>, chosen);
        QFETCH(QString, shownAfter);
        TarnClassInfoRowWidget row(makeClass("A", 1, 0, channels));
        row.setEngine(_engine);
        // The spy is attached after the engine is set, so that what it counts comes from the
        // dialog.
        QSignalSpy changed(&row, &TarnClassInfoRowWidget::changed);
        QCOMPARE(buttonTitle(&row, "_pbtnOutputs"), shown);
        ModalDialogDriver driver;
        // Filled inside the callback and compared after the dialog has closed, where a mismatch
        // ends the test function itself and not just the lambda.
        QList<int> opened;
        driver.whenShown([&](QDialog* shown) {
            auto* dialog = qobject_cast<TarnMultiSelectionDialog*>(shown);
            QVERIFY(dialog);
            QCOMPARE(dialog->buttons().size(), 3);
            opened = dialog->selectedIds();
            // Picks out the data row {0, 2} for the picture; {1, 7} also has two channels but
            // fails the second condition.
            if (channels.size() == 2 && channels.at(1) == 2)
                GuiScreenshot::save(dialog, QStringLiteral("tarnclassinforowwidget-outputs"));
            // The channel number serves as the index into the buttons, which works because the
            // outputs are offered in the engine's order, starting at 0.
            for (int id : clicked)
                QTest::mouseClick(dialog->buttons().at(id), Qt::LeftButton);
            click(dialog, "_pbtnOk");
        });
        click(&row, "_pbtnOutputs");
        QVERIFY(driver.handled());
        QCOMPARE(opened, checked);
        // One signal per accepted dialog, not one per toggle: the first data row clicks two
        // buttons and still expects 1.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(channelsOf(row.classInfo()), chosen);
        QCOMPARE(buttonTitle(&row, "_pbtnOutputs"), shownAfter);
    }

    void withoutOutputsThereIsNothingToChoose()
    {
        // Replaces the three outputs from init before any widget gets the engine. The row's class
        // has channel 0, which shows that the button depends on what the engine offers and not on
        // what the class holds.
        _engine->preset("digitalOutputs", QVariantList());
        TarnClassInfoRowWidget row(makeClass("A", 1, 0, {0}));
        row.setEngine(_engine);
        QVERIFY(!row.findChild<TarnPushButton*>(QStringLiteral("_pbtnOutputs"))->isEnabled());
        TarnClassProperties properties(QPoint(), TarnDialog::TopLeft);
        properties.setEngine(_engine);
        QVERIFY(!properties.findChild<QPushButton*>(QStringLiteral("_pbtnOutput"))->isEnabled());
        // The last row is built without a connection and never receives an engine. The engine
        // pointer is not used after this point.
        app()->disconnectFromServer();
        TarnClassInfoRowWidget unconnected(makeClass("B", 2, 0));
        QVERIFY(!unconnected.findChild<TarnPushButton*>(QStringLiteral("_pbtnOutputs"))->isEnabled());
    }

    void nameColourAndStorageOfARow()
    {
        TarnClassInfo info = makeClass("A", 1, 0);
        info.setStorageLevel(0);
        TarnClassInfoRowWidget row(info);
        QSignalSpy changed(&row, &TarnClassInfoRowWidget::changed);
        QCOMPARE(buttonTitle(&row, "_pbtnStorageLevel"), Tarn::storageLevelName(0));
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* shown) {
            auto* choice = qobject_cast<TarnSelectionDialog*>(shown);
            QCOMPARE(choice->buttons().size(), 2);
            // The position of a button is not its storage level: the first of the two stands for
            // level 1. The title is checked before the click for that reason.
            QCOMPARE(choice->buttons().at(0)->title(), Tarn::storageLevelName(1));
            QTest::mouseClick(choice->buttons().at(0), Qt::LeftButton);
        });
        click(&row, "_pbtnStorageLevel");
        QVERIFY(driver.handled());
        QCOMPARE(row.classInfo().storageLevel(), 1);

        driver.whenShown([](QDialog* shown) {
            auto* selector = qobject_cast<TarnNameSelector*>(shown);
            QVERIFY(selector);
            selector->setName(QStringLiteral("Hole"));
            click(selector, "_pbtnOk");
        });
        click(&row, "_pbtnName");
        QVERIFY(driver.handled());
        QCOMPARE(row.classInfo().name(), QStringLiteral("Hole"));
        QCOMPARE(buttonTitle(&row, "_pbtnName"), QStringLiteral("Hole"));

        driver.whenShown([](QDialog* shown) {
            auto* picker = qobject_cast<TarnColorPicker*>(shown);
            QVERIFY(picker);
            QTest::mouseClick(picker->swatches().at(3), Qt::LeftButton);
        });
        click(&row, "_pbtnColor");
        QVERIFY(driver.handled());
        // Storage level, name and colour were edited once each, and each edit is reported once.
        QCOMPARE(changed.count(), 3);
        // Asks that the colour is not light grey and leaves open which colour the swatch at index
        // 3 has.
        QVERIFY(row.classInfo().color() != QColor(Qt::lightGray));
    }

    void aDefinitionNeedsAName()
    {
        TarnClassProperties properties(QPoint(), TarnDialog::TopLeft);
        // No engine is set on this dialog, yet the output button shows channel 1 as 2, so the text
        // comes from the class definition alone.
        properties.setClassInfo(makeClass("A", 1, 0, {1}));
        QCOMPARE(properties.findChild<QPushButton*>(QStringLiteral("_pbtnOutput"))->text(), QStringLiteral("2"));
        auto* name = properties.findChild<QLineEdit*>(QStringLiteral("_peditName"));
        auto* ok = properties.findChild<QPushButton*>(QStringLiteral("_pbtnOk"));
        name->clear();
        QVERIFY(!ok->isEnabled());
        // A single space is enough to make the definition valid, and the name is returned
        // untrimmed. The test pins both, so adding trimming would break it.
        QTest::keyClick(name, Qt::Key_Space);
        QVERIFY(ok->isEnabled());
        QCOMPARE(properties.classInfo().name(), QStringLiteral(" "));
    }

    void theSelectionGridHasTheClassesTheRejectedAndTheAdd()
    {
        // The class ids 1, 4 and 5 differ from the list positions 0, 1 and 2, so the check of the
        // button ids shows which of the two the dialog uses.
        _config->setClassInfos({makeClass("A", 1, 0), makeClass("B", 4, 1), makeClass("C", 5, 2)});
        TarnClassSelectionDialog dialog(_config.get());
        dialog.setTitle(QStringLiteral("Select class"));
        QList<int> ids;
        for (const TarnPushButton* button : dialog.buttons())
            ids.append(button->id());
        // Class buttons carry the position in the list, not the class id. The negative ids follow
        // them: -2 is the rejected class and -3 the button that defines a new one, so neither can
        // collide with a position.
        QCOMPARE(ids, (QList<int>{0, 1, 2, -2, -3}));
        auto* grid = dialog.findChild<QGridLayout*>();
        int row = 0, column = 0, spanRows = 0, spanColumns = 0;
        // Asks the layout where the fourth button sits: the rejected class comes after the three
        // classes, at the start of the second grid row.
        grid->getItemPosition(grid->indexOf(dialog.buttons().at(3)), &row, &column, &spanRows, &spanColumns);
        QCOMPARE(row, 1);
        QCOMPARE(column, 0);
        QVERIFY(dialog.findChild<QLabel*>(QStringLiteral("addClassButton")));
        GuiScreenshot::save(&dialog, QStringLiteral("tarnclassselectiondialog"));
        dialog.hide();
        ModalDialogDriver driver;
        driver.whenShown([&](QDialog*) { QTest::mouseClick(dialog.buttons().at(3), Qt::LeftButton); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedId(), -2);

        TarnProductClassifierConfig empty(TarnApplicationFixture::pageServices());
        empty.setClassInfos({});
        TarnClassSelectionDialog none(&empty);
        // Without classes, the rejected class and the button for a new one remain.
        QCOMPARE(none.buttons().size(), 2);
    }

    void aClassDefinedInTheSelectionIsAppendedAndPicked()
    {
        _config->setClassInfos({makeClass("A", 1, 0), makeClass("B", 2, 1)});
        TarnClassSelectionDialog dialog(_config.get());
        ModalDialogDriver driver;
        driver.whenShown([&](QDialog*) {
            // The definition opens inside the selection; cancelled first, then accepted.
            QTimer::singleShot(50, [] { newestDialog()->reject(); });
            // The click does not return until the definition is closed, so the timer that rejects
            // it is started beforehand and fires while the definition is open. Afterwards the
            // selection must still be visible and the list unchanged.
            QTest::mouseClick(dialog.buttons().last(), Qt::LeftButton);
            QVERIFY(dialog.isVisible());
            QCOMPARE(_config->classInfos().size(), 2);
            // The same order again: the timer is set before the click that opens the second
            // definition. Accepting that definition also accepts the selection, which lets exec
            // return.
            QTimer::singleShot(50, [] {
                auto* properties = qobject_cast<TarnClassProperties*>(newestDialog());
                properties->findChild<QLineEdit*>(QStringLiteral("_peditName"))->setText(QStringLiteral("New"));
                click(properties, "_pbtnOk");
            });
            QTest::mouseClick(dialog.buttons().last(), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        // The result is the position of the appended class in the list, 2, and not its class id,
        // which is 4.
        QCOMPARE(dialog.selectedId(), 2);
        const QList<TarnClassInfo> classes = _config->classInfos();
        QCOMPARE(classes.size(), 3);
        QCOMPARE(classes.at(2).name(), QStringLiteral("New"));
        QCOMPARE(classes.at(2).priority(), 2);
        // Ids 3 and 4 (1 and 2 are used); the cancelled definition took 3.
        QCOMPARE(classes.at(2).classId(), 4);
        QVERIFY(_config->hasClassInfosChanged());
    }

private:
    // Owned by main and shared by the test functions; it has to outlive this object.
    TarnApplicationFixture& _fixture;
    // Set anew by init and not deleted here.
    HarnessEngine* _engine = nullptr;
    std::unique_ptr<TarnProductClassifierConfig> _config;
};

// The fixture is created before the test object, as widgets need a running application, and being
// declared first it is destroyed last. The result of qExec becomes the exit code, so a failed
// check gives a non-zero one.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnClassInfoView test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnclassinfoview.moc"
