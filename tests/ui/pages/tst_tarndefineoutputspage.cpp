// The digital outputs page and its rows on the harness engine: one row per output of
// "digitalOutputs" with the classes whose output channels name it, the duration captions
// by range, edits kept in the rows until Apply writes the whole list, Reset reading the
// engine again, and a page whose engine is gone keeping its edits. Screenshot of a page
// of four outputs.
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnoutputinfo.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnnameselector.h"
#include "gui/toolkit/tarnpushbutton.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/pages/tarndefineoutputspage.h"
#include "ui/widgets/tarnoutputinforowwidget.h"
#include "ui/dialogs/tarnselectiondialog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives the page and its rows by mouse clicks and compares three things: captions, the values
// held in the rows, and the list written to the harness engine. Tests that need an engine connect
// it themselves and preset "digitalOutputs" before building the page, since one test starts with
// no connection at all. Dialogs are answered by handlers registered before the click that opens
// them. main() sets this pointer before any test runs.
TarnApplicationFixture* fixture = nullptr;

TarnApplication* app()
{
    return TarnApplication::instance();
}

// Builds both the presets and the expected values, so written entries can be compared as whole
// objects.
TarnOutputInfo output(const QString& name, int duration)
{
    TarnOutputInfo info;
    info.setName(name);
    info.setDuration(duration);
    return info;
}

// Makes a matrix of one column with a row per channel; an empty list gives 0 rows. Channels count
// from 0, so channel 0 names the output shown as number 1.
TarnClassInfo withChannels(const QString& name, int id, const QList<int>& channels)
{
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(id);
    JivMatrix<int> matrix(int(channels.size()), 1);
    for (int r = 0; r < int(channels.size()); ++r)
        matrix(r, 0) = channels.at(r);
    info.setOutputChannels(matrix);
    return info;
}

QString title(QWidget* row, const char* button)
{
    return row->findChild<TarnPushButton*>(QLatin1String(button))->title();
}

void click(QWidget* widget, const char* name)
{
    auto* target = widget->findChild<QWidget*>(QLatin1String(name));
    // A failed check returns from this helper only. The calling test is marked as failed but runs
    // on.
    QVERIFY2(target, name);
    QTest::mouseClick(target, Qt::LeftButton);
}

bool enabled(QWidget* widget, const char* name)
{
    return widget->findChild<QWidget*>(QLatin1String(name))->isEnabled();
}

// Returns an empty list as soon as one element has another type. value() would turn such an
// element into a default description and hide the mistake, while an empty list fails the caller's
// size check.
QList<TarnOutputInfo> infos(const QVariant& written)
{
    QList<TarnOutputInfo> list;
    for (const QVariant& element : written.toList()) {
        if (element.metaType() != QMetaType::fromType<TarnOutputInfo>())
            return {};
        list.append(element.value<TarnOutputInfo>());
    }
    return list;
}

} // namespace

class TstTarnDefineOutputsPage : public QObject
{
    Q_OBJECT

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("defineOutputs"),
                 TarnPageDescriptor("defineOutputs", "Outputs", 1000, "TarnDefineOutputsPage"));
    }

    // Also runs after tests that never connected or have already disconnected.
    void cleanup() { app()->disconnectFromServer(); }

    void durationCaptionsByRange_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("caption");
        // Takes both sides of each limit: 249 and 250, 749 and 750, 2499 and 2500, 7499 and 7500.
        // Zero and negative durations share one caption, and the last range has no upper end in
        // the table.
        const QList<QPair<int, const char*>> table{
            {-5, "Until acknowledged"}, {0, "Until acknowledged"}, {1, "100 ms"}, {100, "100 ms"},
            {249, "100 ms"}, {250, "500 ms"}, {300, "500 ms"}, {749, "500 ms"}, {750, "1 s"}, {2499, "1 s"},
            {2500, "5 s"}, {7499, "5 s"}, {7500, "10 s"}, {600000, "10 s"}};
        for (const auto& [duration, caption] : table)
            QTest::addRow("%d ms", duration) << duration << QString::fromLatin1(caption);
    }
    void durationCaptionsByRange()
    {
        QFETCH(int, duration);
        QFETCH(QString, caption);
        // The row is built alone, without page or engine.
        TarnOutputInfoRowWidget row(output(QStringLiteral("Horn"), duration), 0);
        QCOMPARE(title(&row, "_pbtnDuration"), caption);
        // Shown by range, stored as it came.
        QCOMPARE(row.outputInfo().duration(), duration);
    }

    void durationOfAChoice()
    {
        // Entry choice + 1 belongs to each choice: -1 gives 0, 0 gives 100 and 4 gives 10000.
        // Choice 5 is "Until acknowledged", and -1 and 6, outside the six buttons, give 0 as well.
        const QList<int> expected{0, 100, 500, 1000, 5000, 10000, 0, 0};
        for (int choice = -1; choice <= 6; ++choice)
            QCOMPARE(TarnOutputInfoRowWidget::duration(choice), expected.at(choice + 1));
    }

    void rowsShowTheEngineOutputsAndTheirClasses()
    {
        HarnessEngine* engine = fixture->connectHarnessEngine();
        QVERIFY(engine);
        engine->preset("digitalOutputs", QVariantList{QVariant::fromValue(output("Red light", 0)),
                                                      QVariant::fromValue(output("Yellow light", 1000)),
                                                      QStringLiteral("no output"),
                                                      QVariant::fromValue(output("Horn", 300))});
        // Each class covers one case: the same channel twice, two channels in falling order, -1
        // for no output, no channels at all, and a second class on channel 0.
        app()->classCatalogue()->setClassInfos(QStringLiteral("defect"),
                             {withChannels("Lump", 0, {0, 0}), withChannels("Hole", 1, {3, 1}),
                              withChannels("Forbidden", 2, {-1}), withChannels("Quiet", 3, {}),
                              withChannels("Streak", 4, {0})});
        TarnDefineOutputsPage page(TarnApplicationFixture::pageServices());
        // The text element keeps its row, so the later outputs keep their numbers and still match
        // the channels.
        QCOMPARE(page.rows().size(), 4);
        QStringList numbers, names, durations, classes;
        for (TarnOutputInfoRowWidget* row : page.rows()) {
            numbers << row->findChild<QLabel*>(QStringLiteral("_plblRowNumber"))->text();
            names << title(row, "_pbtnName");
            durations << title(row, "_pbtnDuration");
            classes << title(row, "_pbtnClasses");
            // The classes are only displayed here, so their button stays disabled.
            QVERIFY(!row->findChild<QWidget*>(QStringLiteral("_pbtnClasses"))->isEnabled());
        }
        QCOMPARE(numbers, (QStringList{"1", "2", "3", "4"}));
        // An element that is no output description is shown as the default one.
        QCOMPARE(names, (QStringList{"Red light", "Yellow light", "Undefined", "Horn"}));
        // Horn's 300 ms falls in the range from 250 to 749 and reads "500 ms".
        QCOMPARE(durations, (QStringList{"Until acknowledged", "1 s", "100 ms", "500 ms"}));
        // Lump names channel 0 twice but is listed once. Hole names channels 3 and 1 and so
        // appears in rows 4 and 2. No class names channel 2.
        QCOMPARE(classes, (QStringList{"Lump, Streak", "Hole", "No classes", "Hole"}));
        // Filling the rows from the engine must not count as an edit.
        QVERIFY(!page.hasChanged());
        QVERIFY(!enabled(&page, "_pbtnApply"));
        QVERIFY(!enabled(&page, "_pbtnReset"));
        page.resize(560, 260);
        GuiScreenshot::save(&page, QStringLiteral("tarndefineoutputspage"));
    }

    void editsAreWrittenOnApplyAndDroppedOnReset()
    {
        HarnessEngine* engine = fixture->connectHarnessEngine();
        QVERIFY(engine);
        // Kept in a variable because the engine is given the same list again before Reset.
        const QVariantList stored{QVariant::fromValue(output("Red light", 0)), QVariant::fromValue(output("Horn", 300)),
                                  QStringLiteral("no output")};
        engine->preset("digitalOutputs", stored);
        TarnDefineOutputsPage page(TarnApplicationFixture::pageServices());
        ModalDialogDriver driver;

        // Confirming the unchanged name is an edit.
        driver.whenShown([](QDialog* dialog) {
            auto* selector = qobject_cast<TarnNameSelector*>(dialog);
            QVERIFY(selector);
            QCOMPARE(selector->title(), QStringLiteral("Set name"));
            QCOMPARE(selector->name(), QStringLiteral("Red light"));
            click(dialog, "_pbtnOk");
        });
        click(page.rows().at(0), "_pbtnName");
        // The checks in the handler run only if a dialog appears, so this makes sure one did.
        QVERIFY(driver.handled());
        QVERIFY(page.hasChanged());
        QVERIFY(enabled(&page, "_pbtnApply"));
        QVERIFY(enabled(&page, "_pbtnReset"));

        // A click on a caption chooses; the dialog has no button row.
        QStringList captions;
        driver.whenShown([&captions](QDialog* dialog) {
            auto* selection = qobject_cast<TarnSelectionDialog*>(dialog);
            QVERIFY(selection);
            QCOMPARE(selection->title(), QStringLiteral("Select duration"));
            // The button exists but is hidden. isVisible() is meaningful here because the dialog
            // is on screen.
            QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("_pbtnOk"))->isVisible());
            for (TarnPushButton* button : selection->buttons()) {
                captions << button->title();
                // The row's present duration of 0 matches "Until acknowledged", yet no choice is
                // marked as the current one.
                QVERIFY(!button->checked());
            }
            // Button 2 is choice 2, which duration() turns into 1000 ms, hence "1 s" in the row
            // below.
            QTest::mouseClick(selection->buttons().at(2), Qt::LeftButton);
        });
        click(page.rows().at(0), "_pbtnDuration");
        QCOMPARE(captions, (QStringList{"100 ms", "500 ms", "1 s", "5 s", "10 s", "Until acknowledged"}));
        QCOMPARE(title(page.rows().at(0), "_pbtnDuration"), QStringLiteral("1 s"));
        driver.whenShown([](QDialog* dialog) {
            QTest::mouseClick(qobject_cast<TarnSelectionDialog*>(dialog)->buttons().at(5), Qt::LeftButton);
        });
        // Row 2 came from the text element. Button 5 gives it duration 0, which differs from the
        // default, shown as "100 ms" in the test above.
        click(page.rows().at(2), "_pbtnDuration");
        QCOMPARE(page.rows().at(2)->outputInfo().duration(), 0);

        // A cancelled choice changes nothing.
        driver.whenShown([](QDialog* dialog) { dialog->reject(); });
        click(page.rows().at(1), "_pbtnDuration");
        // Still the exact 300, not the 500 its caption suggests.
        QCOMPARE(page.rows().at(1)->outputInfo().duration(), 300);
        // The edits so far live in the rows only.
        QVERIFY(engine->writesOf("digitalOutputs").isEmpty());

        // Apply writes every row, the untouched 300 ms as they came; the rows stay.
        TarnOutputInfoRowWidget* first = page.rows().at(0);
        // From here on the recorded writes can only come from Apply.
        engine->clearWrites();
        click(&page, "_pbtnApply");
        QVERIFY(!page.hasChanged());
        QVERIFY(!enabled(&page, "_pbtnApply"));
        const QVariantList writes = engine->writesOf("digitalOutputs");
        QCOMPARE(writes.size(), 1);
        const QList<TarnOutputInfo> written = infos(writes.first());
        // infos() gives an empty list on a foreign type, so a size of 3 also shows that the text
        // element was replaced by a real description.
        QCOMPARE(written.size(), 3);
        QCOMPARE(written.at(0), output("Red light", 1000));
        QCOMPARE(written.at(1), output("Horn", 300));
        // The default name is taken from the class, so the test does not depend on its wording.
        QCOMPARE(written.at(2), output(TarnOutputInfo().name(), 0));
        // Compares pointers: Apply must keep the row widget itself, not build an equal one.
        QCOMPARE(page.rows().at(0), first);

        // Reset drops the edits and reads the engine again.
        engine->preset("digitalOutputs", stored);
        driver.whenShown([](QDialog* dialog) {
            qobject_cast<TarnNameSelector*>(dialog)->setName(QStringLiteral("Siren"));
            click(dialog, "_pbtnOk");
        });
        // An edit of the name that is never applied, so Reset has something to drop.
        click(page.rows().at(1), "_pbtnName");
        QCOMPARE(page.rows().at(1)->outputInfo().name(), QStringLiteral("Siren"));
        click(&page, "_pbtnReset");
        QVERIFY(!page.hasChanged());
        QCOMPARE(page.rows().size(), 3);
        QCOMPARE(page.rows().at(1)->outputInfo().name(), QStringLiteral("Horn"));
        // Apply had set this row to 1000 ms. The 0 comes from the list preset again above, so
        // Reset reads the engine and not the last applied values.
        QCOMPARE(page.rows().at(0)->outputInfo().duration(), 0);
    }

    void withoutAnEngineNothingIsLost()
    {
        {
            // Before any connection: no rows, nothing to apply.
            TarnDefineOutputsPage page(TarnApplicationFixture::pageServices());
            QVERIFY(page.rows().isEmpty());
            QVERIFY(!enabled(&page, "_pbtnApply"));
        }
        // The first page is gone by now, so the one built below is the first to see an engine.
        HarnessEngine* engine = fixture->connectHarnessEngine();
        QVERIFY(engine);
        engine->preset("digitalOutputs", QVariantList{QVariant::fromValue(output("Horn", 100))});
        TarnDefineOutputsPage page(TarnApplicationFixture::pageServices());
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* dialog) {
            qobject_cast<TarnNameSelector*>(dialog)->setName(QStringLiteral("Siren"));
            click(dialog, "_pbtnOk");
        });
        click(page.rows().at(0), "_pbtnName");
        QVERIFY(page.hasChanged());
        // The connection is lost: the application deletes its engine object.
        app()->disconnectFromServer();
        // Created after the disconnect, so that only a message from the save attempt is counted.
        // The engine pointer must not be used from here on.
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        // Called through the interface, the way code that knows the page only as a TarnConfirmable
        // would save it.
        qobject_cast<TarnConfirmable*>(&page)->saveChanges();
        QCOMPARE(messages.count(), 1);
        // The failed save leaves the edit pending and Apply enabled.
        QVERIFY(page.hasChanged());
        QVERIFY(enabled(&page, "_pbtnApply"));
        QCOMPARE(page.rows().at(0)->outputInfo().name(), QStringLiteral("Siren"));
        // No confirmation is asked for without an engine, even though hasChanged() is still true.
        QVERIFY(!qobject_cast<TarnConfirmable*>(&page)->needConfirmation());
        // Reset without an engine leaves an empty page.
        click(&page, "_pbtnReset");
        // Unlike the failed save, Reset does give up the edit: the row holding "Siren" is gone.
        QVERIFY(page.rows().isEmpty());
        QVERIFY(!page.hasChanged());
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture application(argv[0]);
    // Has to be set before qExec(), since the tests and cleanup() rely on the running application.
    // The object lives on main()'s stack and outlasts the test declared after it.
    fixture = &application;
    TstTarnDefineOutputsPage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefineoutputspage.moc"
