// The export settings page and its rows: what a row shows of a stored map, the edits made
// through its choice dialogs, the ids of added settings, removing and renumbering, Apply
// and Reset against the stored list "exportSettings", and the add dialog's OK following
// the editor from the start. Screenshots of a filled page and of the add dialog.
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "gui/toolkit/tarnnameselector.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/widgets/tarnexportinforowwidget.h"
#include "ui/dialogs/tarnexportsettingsdialog.h"
#include "ui/pages/tarnexportsettingspage.h"
#include "ui/widgets/tarnexportsettingswidget.h"
#include "ui/dialogs/tarnmultiselectiondialog.h"
#include "gui/application/tarnclientsettings.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Reads through a new settings object on each call, so tests compare with the store and not with
// the page's own rows. A missing key and a stored empty list both come back empty here.
QVariantList storedList()
{
    return TarnClientSettings().value(QStringLiteral("exportSettings")).toList();
}

// Fills all ten keys, so a map that went through the page and Apply can be compared whole. CSV is
// the one output switched on, and class 4 is the "Lump" that init() puts into the catalogue.
QVariantMap setting(const QString& name, int id)
{
    return {{"name", name}, {"exportId", id}, {"directory", "/tmp/reports"}, {"saveCSV", true}, {"savePDF", false},
            {"print", false}, {"flipY", false}, {"flipX", false}, {"exportType", 1}, {"classes", QVariantList{4}}};
}

// The name must belong to a TarnPushButton below the widget, because the result of the lookup is
// used directly.
QString title(QWidget* row, const char* button)
{
    return row->findChild<TarnPushButton*>(QLatin1String(button))->title();
}

// A failed QVERIFY2 returns from this helper alone: the test is marked as failed with the widget
// name as message, but the calling function runs on.
void click(QWidget* widget, const char* name)
{
    auto* button = widget->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(button, name);
    QTest::mouseClick(button, Qt::LeftButton);
}

// isEnabled() also reports false when a parent widget is disabled, so this tells whether the user
// could use the button and not just its own flag.
bool enabled(QWidget* widget, const char* name)
{
    return widget->findChild<QWidget*>(QLatin1String(name))->isEnabled();
}

QString rowNumber(QWidget* row)
{
    return row->findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text();
}

// Clicks the listed buttons of a choice dialog, then its OK when told.
std::function<void(QDialog*)> choose(QList<int> ids, bool ok, QString* title = nullptr, QList<int>* checked = nullptr)
{
    // Captures by copy because the handler runs after choose() has returned. The ids are copied
    // with it, but title and checked are plain pointers, so their targets must still exist when
    // the dialog opens.
    return [=](QDialog* dialog) {
        auto* selection = qobject_cast<TarnSelectionDialog*>(dialog);
        QVERIFY(selection);
        if (title)
            *title = selection->title();
        // Collected before the clicks below, so the list holds what the dialog offered as checked
        // at the start. It is appended to, which is why callers clear it before using it again.
        if (checked)
            for (TarnPushButton* button : selection->buttons())
                if (button->checked())
                    checked->append(button->id());
        // The ids are used as positions in buttons(), not as class ids: in the class dialog, {2,
        // 1} clicks "Undefined" and then "Hole". Each click toggles in a multiple choice, so
        // clicking a checked button clears it.
        for (int id : ids)
            QTest::mouseClick(selection->buttons().at(id), Qt::LeftButton);
        // A dialog that a choice has already closed has no OK left to press, hence the check that
        // it is still visible.
        if (ok && dialog->isVisible())
            click(dialog, "_pbtnOk");
    };
}

} // namespace

// The slots share one application and one settings store, which init() brings back to a known
// state. Dialog steps follow one pattern: the handler is given to the driver first, then the click
// opens the dialog, and the outcome is read right after the click.
class TstTarnExportSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers;
    // only a configuration file that names the key offers the page.
    void descriptor()
    {
        QCOMPARE(registeredPage("exportSettings"),
                 TarnPageDescriptor("exportSettings", "Export settings", 1200, "TarnExportSettingsPage",
                                    TarnPageDescriptor::OnRequest));
    }

    // Qt Test runs this before each test function and each data row, so no list or dialog data is
    // carried over. The order Lump, Hole matters: the expected class texts and the button
    // positions in the class dialog follow it.
    void init()
    {
        TarnClientSettings().clear();
        TarnClassInfo lump;
        lump.setClassId(4);
        lump.setName(QStringLiteral("Lump"));
        TarnClassInfo hole;
        hole.setClassId(7);
        hole.setName(QStringLiteral("Hole"));
        TarnApplication::instance()->classCatalogue()->setClassInfos(QStringLiteral("defect"), {lump, hole});
    }

    // Each case gives a raw map and the six button texts expected for it, in the order in which
    // the test below reads the buttons.
    void rowShowsTheStoredMap_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QStringList>("titles");  // name, format, type, classes, orientation, directory
        // Missing keys take defaults: name and directory show "Unknown". The next case differs in
        // having both keys with empty text, which is shown as it is and not replaced.
        QTest::newRow("empty map") << QVariantMap()
                                   << QStringList{"Unknown", "Nothing", "Manual", "No classes", "Nothing", "Unknown"};
        QTest::newRow("empty texts") << QVariantMap{{"name", ""}, {"directory", ""}}
                                     << QStringList{"", "Nothing", "Manual", "No classes", "Nothing", ""};
        // The stored order 7, -1, 4 is shown as Lump, Hole, Undefined: catalogue order first, with
        // -1 last. The absent saveCSV and flipX count as off.
        QTest::newRow("full") << QVariantMap{{"name", "Shift"}, {"savePDF", true}, {"print", true}, {"flipY", true},
                                             {"exportType", 1}, {"classes", QVariantList{7, -1, 4}},
                                             {"directory", "/srv/reports"}}
                              << QStringList{"Shift", "PDF, Print", "Automatic", "Lump, Hole, Undefined",
                                             "Reverse length", "/srv/reports"};
        // The texts have a fixed order, PDF before CSV before Print and width before length. Here
        // flipX gives the width text and flipY the length text.
        QTest::newRow("all formats, both axes")
            << QVariantMap{{"savePDF", true}, {"saveCSV", true}, {"print", true}, {"flipX", true}, {"flipY", true}}
            << QStringList{"Unknown", "PDF, CSV, Print", "Manual", "No classes", "Reverse width, Reverse length",
                           "Unknown"};
        // Type 2 reads as automatic just as 1 does. Class 99 is not in the catalogue and is left
        // out, and as nothing remains the text is "No classes".
        QTest::newRow("type beyond 1, unknown class") << QVariantMap{{"exportType", 2}, {"classes", QVariantList{99}}}
                                                       << QStringList{"Unknown", "Nothing", "Automatic", "No classes",
                                                                      "Nothing", "Unknown"};
        // A negative type falls back to manual. The text "x" in the class list is skipped without
        // losing the valid 4 after it.
        QTest::newRow("type below 0") << QVariantMap{{"exportType", -1}, {"classes", QVariantList{"x", 4}}}
                                      << QStringList{"Unknown", "Nothing", "Manual", "Lump", "Nothing", "Unknown"};
    }
    void rowShowsTheStoredMap()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QStringList, titles);
        TarnExportInfoRowWidget row(info, 0);
        // The catalogue is handed over after construction, so the class text must be brought up to
        // date at this point; the row itself only holds class ids.
        row.setClassCatalogue(TarnApplication::instance()->classCatalogue());
        QStringList shown;
        for (const char* name : {"_pbtnName", "_pbtnExportFormat", "_pbtnExportType", "_pbtnClasses",
                                 "_pbtnOrientation", "_pbtnDirectory"})
            shown << title(&row, name);
        QCOMPARE(shown, titles);
        // The row was built with index 0, and the number shown is one higher. The map compared
        // next shows that defaults such as "Unknown" exist in the texts alone: an empty map comes
        // back empty.
        QCOMPARE(rowNumber(&row), QStringLiteral("1"));
        // Showing changes nothing of the map.
        QCOMPARE(row.exportInfo().toMap(), info);
    }

    // One row goes through all the dialogs, so each step starts from what the one before it left.
    // The change count runs on too: formats 1, axes 2, type 3, classes 4, name 5, folder 6 and the
    // cancelled folder dialog 7.
    void rowEditsThroughItsDialogs()
    {
        QVariantMap info = setting(QStringLiteral("Shift"), 5);
        // Type 2 and class 99 are values that the dialogs do not offer. They show how an odd
        // stored value is presented at first and what replaces it after an edit.
        info.insert(QStringLiteral("exportType"), 2);
        info.insert(QStringLiteral("classes"), QVariantList{99, 4});
        // The folder dialog can only start in a folder that exists.
        QTemporaryDir stored;
        info.insert(QStringLiteral("directory"), stored.path());
        TarnExportInfoRowWidget row(info, 2);
        row.setClassCatalogue(TarnApplication::instance()->classCatalogue());
        QCOMPARE(rowNumber(&row), QStringLiteral("3"));
        int changes = 0;
        connect(&row, &TarnExportInfoRowWidget::changed, this, [&] { ++changes; });
        ModalDialogDriver driver;

        // Formats: CSV was on; add PDF, drop CSV.
        QString dialogTitle;
        QList<int> prechecked;
        // The buttons stand in the order PDF, CSV, Print. With CSV checked at the start, clicking
        // 0 and 1 turns PDF on and CSV off.
        driver.whenShown(choose({0, 1}, true, &dialogTitle, &prechecked));
        click(&row, "_pbtnExportFormat");
        QVERIFY(driver.handled());
        QCOMPARE(dialogTitle, QStringLiteral("Select export format"));
        QCOMPARE(prechecked, QList<int>{1});
        QCOMPARE(row.exportInfo().toMap().value("savePDF"), QVariant(true));
        QCOMPARE(row.exportInfo().toMap().value("saveCSV"), QVariant(false));
        QCOMPARE(title(&row, "_pbtnExportFormat"), QStringLiteral("PDF"));
        QCOMPARE(changes, 1);

        // Nothing checked cannot be confirmed: the dialog is closed and nothing changes.
        driver.whenShown([](QDialog* dialog) {
            // PDF is the one format left from the step before, so a single click empties the
            // choice. Rejecting the dialog must then leave savePDF true and the count at 1.
            auto* selection = qobject_cast<TarnMultiSelectionDialog*>(dialog);
            QTest::mouseClick(selection->buttons().at(0), Qt::LeftButton);
            QVERIFY(!enabled(dialog, "_pbtnOk"));
            dialog->reject();
        });
        click(&row, "_pbtnExportFormat");
        QCOMPARE(row.exportInfo().toMap().value("savePDF"), QVariant(true));
        QCOMPARE(changes, 1);

        // Axes.
        driver.whenShown(choose({0}, true));
        click(&row, "_pbtnOrientation");
        QCOMPARE(row.exportInfo().toMap().value("flipX"), QVariant(true));
        QCOMPARE(row.exportInfo().toMap().value("flipY"), QVariant(false));
        QCOMPARE(title(&row, "_pbtnOrientation"), QStringLiteral("Reverse width"));

        // Type: 2 shows as automatic, pre-checked; a click on "Manual" stores 0.
        prechecked.clear();
        // No OK is asked for: the click on the single choice is expected to store the type by
        // itself.
        driver.whenShown(choose({0}, false, &dialogTitle, &prechecked));
        click(&row, "_pbtnExportType");
        QCOMPARE(dialogTitle, QStringLiteral("Select export type"));
        QCOMPARE(prechecked, QList<int>{1});
        QCOMPARE(row.exportInfo().toMap().value("exportType"), QVariant(0));
        QCOMPARE(title(&row, "_pbtnExportType"), QStringLiteral("Manual"));

        // Classes: the unknown 99 is dropped, the list follows the class order.
        prechecked.clear();
        // Lump is already checked at position 0, so clicking Undefined and then Hole makes all
        // three checked. The stored list is 4, 7, -1 whatever the order of the clicks.
        driver.whenShown(choose({2, 1}, true, &dialogTitle, &prechecked));
        click(&row, "_pbtnClasses");
        QCOMPARE(dialogTitle, QStringLiteral("Select exported classes"));
        QCOMPARE(prechecked, QList<int>{0});
        QCOMPARE(row.exportInfo().toMap().value("classes").toList(), (QVariantList{4, 7, -1}));
        QCOMPARE(title(&row, "_pbtnClasses"), QStringLiteral("Lump, Hole, Undefined"));

        // Name.
        driver.whenShown([](QDialog* dialog) {
            auto* selector = qobject_cast<TarnNameSelector*>(dialog);
            QVERIFY(selector);
            // The name dialog must open with the current name, so that confirming it untouched
            // would keep that name.
            QCOMPARE(selector->name(), QStringLiteral("Shift"));
            selector->setName(QStringLiteral("Night shift"));
            click(dialog, "_pbtnOk");
        });
        click(&row, "_pbtnName");
        QCOMPARE(row.exportInfo().toMap().value("name"), QVariant("Night shift"));
        QCOMPARE(title(&row, "_pbtnName"), QStringLiteral("Night shift"));
        QCOMPARE(changes, 5);

        // Folder: a choice is stored; a cancelled dialog still counts as an edit.
        QTemporaryDir folder;
        QString start;
        driver.whenShown([&](QDialog* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            QVERIFY(files);
            // Read before a folder is chosen, since choosing could move the dialog elsewhere. It
            // proves that the dialog opens at the stored folder.
            start = files->directory().absolutePath();
            QVERIFY(ModalDialogDriver::chooseFolder(dialog, folder.path()));
        });
        click(&row, "_pbtnDirectory");
        QCOMPARE(start, stored.path());
        QCOMPARE(row.exportInfo().toMap().value("directory"), QVariant(folder.path()));
        QCOMPARE(title(&row, "_pbtnDirectory"), folder.path());
        driver.whenShown([](QDialog* dialog) { dialog->reject(); });
        click(&row, "_pbtnDirectory");
        QCOMPARE(row.exportInfo().toMap().value("directory"), QVariant(folder.path()));
        QCOMPARE(changes, 7);
        // Keys the row does not show pass through.
        QCOMPARE(row.exportInfo().toMap().value("exportId"), QVariant(5));

        int removed = -1;
        connect(&row, &TarnExportInfoRowWidget::removeRowClicked, this, [&](int index) { removed = index; });
        // The signal must carry the index set last, 1, and not the 2 given to the constructor. The
        // row only reports the click and does not remove itself, so its number can still be read
        // afterwards.
        row.setRowIndex(1);
        click(&row, "_pbtnRemoveRow");
        QCOMPARE(removed, 1);
        QCOMPARE(rowNumber(&row), QStringLiteral("2"));
    }

    void pageLoadsTheStoredListInOrder()
    {
        {
            // The inner scope destroys this page before the store is filled. The list is read when
            // a page is built, so the second page has to be created after setValue().
            TarnExportSettingsPage empty(TarnApplicationFixture::pageServices());
            QVERIFY(empty.rows().isEmpty());
            QVERIFY(!enabled(&empty, "_pbtnApply"));
            QVERIFY(!enabled(&empty, "_pbtnReset"));
            QVERIFY(!empty.hasChanged());
        }
        // An element that is no map becomes a row of defaults.
        TarnClientSettings().setValue(QStringLiteral("exportSettings"),
                                      QVariantList{setting("A", 4), QStringLiteral("junk"), setting("C", 0)});
        TarnExportSettingsPage page(TarnApplicationFixture::pageServices());
        QCOMPARE(page.rows().size(), 3);
        QStringList names, numbers;
        for (TarnExportInfoRowWidget* row : page.rows()) {
            names << title(row, "_pbtnName");
            numbers << rowNumber(row);
        }
        // The text element keeps its place as the second row, so "C" stays third and is not moved
        // up. Filling the rows must not count as a change.
        QCOMPARE(names, (QStringList{"A", "Unknown", "C"}));
        QCOMPARE(numbers, (QStringList{"1", "2", "3"}));
        QVERIFY(!page.hasChanged());
        QVERIFY(!enabled(&page, "_pbtnApply"));
        QCOMPARE(page.rows().at(0)->exportInfo().toMap().value("exportId"), QVariant(4));

        page.resize(760, 260);
        GuiScreenshot::save(&page, QStringLiteral("tarnexportsettingspage"));
    }

    // Starts from the empty store left by init(), so the first three additions find 0, 1 and 2
    // rows and get those numbers as ids.
    void addedSettingsGetTheRowCountAsId()
    {
        TarnExportSettingsPage page(TarnApplicationFixture::pageServices());
        ModalDialogDriver driver;
        // Print is chosen because it makes a valid setting without a folder, so OK can be pressed
        // at once. The handler refers to the local title, which works because the dialog is
        // finished before the click on the page returns.
        auto addPrinted = [&] {
            QString dialogTitle;
            driver.whenShown([&dialogTitle](QDialog* dialog) {
                dialogTitle = qobject_cast<TarnDialog*>(dialog)->title();
                click(dialog, "_pPrint");
                click(dialog, "_pbtnOk");
            });
            click(&page, "_pbtnAddNewWidget");
            QVERIFY(driver.handled());
            QCOMPARE(dialogTitle, QStringLiteral("Add new export setting"));
        };
        for (int i = 0; i < 3; ++i)
            addPrinted();
        QCOMPARE(page.rows().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(page.rows().at(i)->exportInfo().toMap().value("exportId"), QVariant(i));
        QVERIFY(page.hasChanged());
        QVERIFY(enabled(&page, "_pbtnApply"));
        // Additions stay in the page until Apply, so the store is still empty although three rows
        // are shown.
        QVERIFY(storedList().isEmpty());

        // Removing the first renumbers the rows, not their ids; the next id is the count.
        click(page.rows().at(0), "_pbtnRemoveRow");
        // The rows left have ids 1 and 2. With two rows the next id is 2 again, giving 1, 2, 2: an
        // exportId does not identify a row uniquely.
        QCOMPARE(page.rows().size(), 2);
        QCOMPARE(rowNumber(page.rows().at(0)), QStringLiteral("1"));
        QCOMPARE(page.rows().at(0)->exportInfo().toMap().value("exportId"), QVariant(1));
        addPrinted();
        QCOMPARE(page.rows().at(2)->exportInfo().toMap().value("exportId"), QVariant(2));
        QCOMPARE(page.rows().at(1)->exportInfo().toMap().value("exportId"), QVariant(2));

        // A closed dialog adds nothing and leaves the flag as it was.
        click(&page, "_pbtnApply");
        driver.whenShown([](QDialog* dialog) { dialog->reject(); });
        click(&page, "_pbtnAddNewWidget");
        QVERIFY(driver.handled());
        QCOMPARE(page.rows().size(), 3);
        QVERIFY(!page.hasChanged());
        const QVariantList stored = storedList();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(0).toMap().value("exportId"), QVariant(1));
        QCOMPARE(stored.at(2).toMap().value("print"), QVariant(true));
        // A setting made by the dialog is stored with ten keys, as many as setting() fills, and
        // not just with the print flag that was clicked.
        QCOMPARE(stored.at(2).toMap().size(), 10);
    }

    // OK needs something to produce: printing suffices, while a file format also needs a
    // directory. The cases cover both sides of that rule.
    void addDialogOkFollowsTheEditorFromTheStart_data()
    {
        QTest::addColumn<QVariantMap>("lastCustom");
        QTest::addColumn<bool>("okAtStart");
        QTest::newRow("no output") << QVariantMap() << false;
        QTest::newRow("file without folder") << QVariantMap{{"saveCSV", true}} << false;
        QTest::newRow("file with folder") << QVariantMap{{"saveCSV", true}, {"directory", "/tmp"}} << true;
        QTest::newRow("print") << QVariantMap{{"print", true}} << true;
    }
    void addDialogOkFollowsTheEditorFromTheStart()
    {
        QFETCH(QVariantMap, lastCustom);
        QFETCH(bool, okAtStart);
        // Must be stored before the dialog is built, because the check that follows expects the
        // state of OK to come from this data without any click.
        TarnClientSettings().setValue(QStringLiteral("exportCustomData"), lastCustom);
        TarnExportSettingsDialog dialog;
        QCOMPARE(enabled(&dialog, "_pbtnOk"), okAtStart);
        // Printing alone is always a setting; without it, nothing is left here.
        click(&dialog, "_pPrint");
        // The click toggles Print. "File without folder" becomes acceptable although its CSV still
        // has no directory, while the "print" case loses its one output and OK goes off.
        QCOMPARE(enabled(&dialog, "_pbtnOk"), !lastCustom.value("print").toBool());
        QCOMPARE(dialog.data(), dialog.editor()->data());
        if (!okAtStart) {
            dialog.setTitle(QStringLiteral("Add new export setting"));
            dialog.resize(420, 320);
            GuiScreenshot::save(&dialog, QStringLiteral("tarnexportsettingsdialog"));
        }
    }

    void applyAndResetAgainstTheStore()
    {
        // Both maps must be in the store before the page is built, as they are the state that
        // Reset has to return to.
        TarnClientSettings().setValue(QStringLiteral("exportSettings"), QVariantList{setting("A", 0), setting("B", 1)});
        TarnExportSettingsPage page(TarnApplicationFixture::pageServices());
        // Removing and then resetting brings the stored rows back.
        click(page.rows().at(0), "_pbtnRemoveRow");
        QVERIFY(page.hasChanged());
        QVERIFY(enabled(&page, "_pbtnReset"));
        // The removal is known to the page alone, so the store still holds two settings. That is
        // what lets Reset bring the first row back.
        QCOMPARE(storedList().size(), 2);
        click(&page, "_pbtnReset");
        QCOMPARE(page.rows().size(), 2);
        QVERIFY(!page.hasChanged());
        QVERIFY(!enabled(&page, "_pbtnReset"));

        // An edit of a row is an edit of the page; Apply stores the edited map.
        ModalDialogDriver driver;
        driver.whenShown(choose({0}, true));
        // The row is asked from the page again after Reset instead of keeping a pointer from
        // before. CSV is already on, so clicking PDF adds it, and savePDF is the one key that
        // changes.
        click(page.rows().at(1), "_pbtnExportFormat");
        QVERIFY(page.hasChanged());
        // The same page reached through its TarnConfirmable interface: it asks for no confirmation
        // even with unsaved changes, and saveChanges() stores the list and clears the flag as the
        // Apply button does.
        TarnConfirmable* confirmable = qobject_cast<TarnConfirmable*>(&page);
        QVERIFY(confirmable);
        QVERIFY(!confirmable->needConfirmation());
        confirmable->saveChanges();
        QVERIFY(!page.hasChanged());
        QVERIFY(!enabled(&page, "_pbtnApply"));
        QVariantList stored = storedList();
        QCOMPARE(stored.size(), 2);
        // The untouched row must come back with all its keys as they were, including exportId,
        // which the row does not show.
        QCOMPARE(stored.at(0).toMap(), setting("A", 0));
        QVariantMap edited = setting("B", 1);
        edited.insert(QStringLiteral("savePDF"), true);
        QCOMPARE(stored.at(1).toMap(), edited);

        // Every row removed: Apply stores an empty list.
        click(page.rows().at(1), "_pbtnRemoveRow");
        click(page.rows().at(0), "_pbtnRemoveRow");
        QVERIFY(page.rows().isEmpty());
        click(&page, "_pbtnApply");
        // Checked separately because storedList() is empty for a missing key as well; Apply must
        // write an empty list and not drop the key.
        QVERIFY(TarnClientSettings().contains(QStringLiteral("exportSettings")));
        QVERIFY(storedList().isEmpty());
        // The removed rows are gone once their clicks are delivered.
        QTRY_VERIFY(page.findChildren<TarnExportInfoRowWidget*>().isEmpty());
    }
};

// Has its own main because the fixture provides the application that the tests reach through
// TarnApplication::instance(). It is declared before the test object and so outlives it.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnExportSettingsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnexportsettingspage.moc"
