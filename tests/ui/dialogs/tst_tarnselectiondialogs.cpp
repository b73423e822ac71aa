// The choice dialogs of the classifier editors and the buttons that fill them: the grid
// layout, single choice closing on the click, multiple choice with its accept state, and
// the ids, titles and texts of the text, selection and output buttons. Each is also saved
// as a screenshot.
#include "gui/models/tarnmeasurementinfo.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/dialogs/tarnmultiselectiondialog.h"
#include "ui/widgets/tarnoutputbutton.h"
#include "ui/widgets/tarnselectionbutton.h"
#include "ui/dialogs/tarnselectiondialog.h"
#include "ui/widgets/tarntextbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

QStringList texts(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("Entry %1").arg(i));
    return list;
}

bool okEnabled(QWidget* dialog)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->isEnabled();
}

void click(TarnPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

QString labelText(QWidget* widget, const char* name)
{
    return widget->findChild<QLabel*>(QLatin1String(name))->text();
}

} // namespace

// Buttons made by createButtons() belong to the caller until setButtons() puts them under the
// dialog's content, where they die with it or on replacement. So a test that gives its buttons to
// no dialog deletes them itself.
class TstTarnSelectionDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The column count is the square root of the button count rounded up: 5 gives 2.24 and so 3,
    // 10 gives 3.16 and so 4. The squares 4, 9 and 16 guard against a column too many.
    void gridHasCeilOfSquareRootColumns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("four") << 4 << 2;
        QTest::newRow("five") << 5 << 3;
        QTest::newRow("nine") << 9 << 3;
        QTest::newRow("ten") << 10 << 4;
        QTest::newRow("sixteen") << 16 << 4;
    }
    void gridHasCeilOfSquareRootColumns()
    {
        QFETCH(int, count);
        QFETCH(int, columns);
        TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        dialog.setButtons(TarnTextButton::createButtons(texts(count)));
        auto* grid = dialog.findChild<QGridLayout*>();
        QVERIFY(grid);
        const QList<TarnPushButton*> buttons = dialog.buttons();
        QCOMPARE(buttons.size(), count);
        for (int i = 0; i < count; ++i) {
            // The start values match no cell, so a button missing from the grid fails the
            // comparison.
            int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(grid->indexOf(buttons.at(i)), &row, &column, &rowSpan, &columnSpan);
            // Rows are filled from left to right: of five buttons in three columns, index 4 lies
            // in row 1, column 1.
            QCOMPARE(row, i / columns);
            QCOMPARE(column, i % columns);
            QVERIFY(buttons.at(i)->checkable());
        }
    }

    void replacedButtonsAreDeleted()
    {
        TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        const QList<TarnPushButton*> first = TarnTextButton::createButtons(texts(3));
        // QPointer turns null when its object is deleted; a raw pointer would dangle after the
        // replacement.
        const QPointer<TarnPushButton> watched = first.at(1);
        dialog.setButtons(first);
        QCOMPARE(watched->parentWidget(), dialog.dialogContent());
        // No event loop runs before the check, so the old buttons must be deleted inside this call
        // and not by deleteLater().
        dialog.setButtons({});
        QVERIFY(watched.isNull());
        QVERIFY(dialog.buttons().isEmpty());
    }

    void singleChoiceClosesOnTheClickedButton()
    {
        TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        dialog.setTitle(QStringLiteral("Pick one"));
        QList<TarnPushButton*> buttons = TarnTextButton::createButtons(texts(5));
        // Pre-selected entries: the last checked one is the selection.
        buttons.at(1)->setChecked(true);
        buttons.at(3)->setChecked(true);
        dialog.setButtons(buttons);
        QCOMPARE(dialog.selectedId(), 3);
        GuiScreenshot::save(&dialog, QStringLiteral("tarnselectiondialog"));
        // exec() has to show the dialog itself for the driver to act, so it is hidden first,
        // whatever the screenshot left behind.
        dialog.hide();
        ModalDialogDriver driver;
        // Registered before exec(), which blocks until the dialog closes. No OK is pressed: the
        // click on the button ends the dialog with Accepted.
        driver.whenShown([&](QDialog*) { click(dialog.buttons().at(2)); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(driver.handled());
        // The click replaces the pre-selected 3 although button 3 stays checked, so the id cannot
        // come from a search for the last checked button.
        QCOMPARE(dialog.selectedId(), 2);
        // Not exclusive: the pre-checked buttons stay checked.
        QVERIFY(dialog.buttons().at(3)->checked());
        dialog.unselectAll();
        for (TarnPushButton* button : dialog.buttons())
            QVERIFY(!button->checked());
    }

    // The click toggles the button off, yet the dialog closes as accepted with id 0. The selection
    // is therefore held apart from the checked state.
    void clickOnACheckedButtonKeepsTheSelection()
    {
        TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        QList<TarnPushButton*> buttons = TarnTextButton::createButtons(texts(3));
        buttons.at(0)->setChecked(true);
        dialog.setButtons(buttons);
        ModalDialogDriver driver;
        driver.whenShown([&](QDialog*) { click(dialog.buttons().at(0)); });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(!dialog.buttons().at(0)->checked());
        QCOMPARE(dialog.selectedId(), 0);
    }

    // Runs the two modes against an empty and a filled selection. A new dialog behaves as under
    // SelectionRequired: without a button its OK is disabled.
    void multipleChoiceAcceptState()
    {
        TarnMultiSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        QVERIFY(!okEnabled(&dialog));
        // A change of mode must update OK at once, not at the next click.
        dialog.setAcceptableMode(TarnMultiSelectionDialog::AlwaysAcceptable);
        QVERIFY(okEnabled(&dialog));
        dialog.setAcceptableMode(TarnMultiSelectionDialog::SelectionRequired);
        dialog.setButtons(TarnTextButton::createButtons(texts(4)));
        QVERIFY(!okEnabled(&dialog));
        // show() instead of exec(), since clicks leave this dialog open and the test goes on
        // sending them.
        dialog.show();
        click(dialog.buttons().at(3));
        QVERIFY(okEnabled(&dialog));
        click(dialog.buttons().at(1));
        QVERIFY(dialog.isVisible());
        // Layout order, not the order of the clicks.
        QCOMPARE(dialog.selectedIds(), (QList<int>{1, 3}));
        GuiScreenshot::save(&dialog, QStringLiteral("tarnmultiselectiondialog"));
        click(dialog.buttons().at(1));
        click(dialog.buttons().at(3));
        QVERIFY(!okEnabled(&dialog));
        QVERIFY(dialog.selectedIds().isEmpty());
        dialog.setAcceptableMode(TarnMultiSelectionDialog::AlwaysAcceptable);
        QVERIFY(okEnabled(&dialog));
    }

    void textButtonsHaveTheirIndexAsId()
    {
        const QList<TarnPushButton*> buttons = TarnTextButton::createButtons({"CSV", "PDF", "Print"});
        QCOMPARE(buttons.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(buttons.at(i)->id(), i);
            QVERIFY(!buttons.at(i)->parent());
        }
        QCOMPARE(labelText(buttons.at(2), "_plblName"), QStringLiteral("Print"));
        qDeleteAll(buttons);
    }

    void selectionButtonsHaveTheRoleAsIdAndThePictureAsContent()
    {
        QPixmap picture(16, 16);
        picture.fill(Qt::red);
        TarnMeasurementInfo diameter;
        // Roles 1002 and 5 differ from the indexes 0 and 1, so an id taken from the position would
        // be noticed.
        diameter.setRole(1002);
        diameter.setName(QStringLiteral("Diameter"));
        diameter.setPicture(picture);
        TarnMeasurementInfo lane;
        lane.setRole(5);
        lane.setName(QStringLiteral("Lane number"));
        const QList<TarnPushButton*> buttons = TarnSelectionButton::createButtons({diameter, lane});
        QCOMPARE(buttons.at(0)->id(), 1002);
        QCOMPARE(buttons.at(1)->id(), 5);
        QCOMPARE(buttons.at(0)->title(), QStringLiteral("Diameter"));
        auto* first = static_cast<TarnSelectionButton*>(buttons.at(0));
        auto* image = first->findChild<QLabel*>(QStringLiteral("measurementImage"));
        QVERIFY(image);
        QCOMPARE(image->pixmap().size(), QSize(16, 16));
        QVERIFY(image->hasScaledContents());
        QCOMPARE(labelText(first, "_plblTitle"), QStringLiteral("Diameter"));

        TarnSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
        dialog.setTitle(QStringLiteral("Measurements"));
        dialog.setButtons(buttons);
        GuiScreenshot::save(&dialog, QStringLiteral("tarnselectionbuttons"));

        const QPointer<QLabel> old = image;
        // Clearing the content deletes the old widget within the call, which the QPointer makes
        // visible.
        first->setContent(nullptr);
        QVERIFY(old.isNull());
        QVERIFY(!first->content());
        // A content widget deleted by someone else is not deleted again.
        auto* other = new QLabel(QStringLiteral("x"));
        first->setContent(other);
        delete other;
        // Replacing the content deletes what was there before, so the button must have noticed
        // that other is gone, or it would delete it a second time here.
        first->setContent(new QLabel(QStringLiteral("y")));
    }

    // The text changes its unit at 1000 ms: 999 stays in milliseconds, and from 1000 on whole
    // seconds are shown with the remainder cut off, so 2500 reads "2 s". Zero and negative
    // durations stand for an output that waits to be acknowledged.
    void outputButtonsShowChannelNameAndDuration_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << QStringLiteral("Until acknowledged");
        QTest::newRow("negative") << -5 << QStringLiteral("Until acknowledged");
        QTest::newRow("one ms") << 1 << QStringLiteral("1 ms");
        QTest::newRow("below a second") << 999 << QStringLiteral("999 ms");
        QTest::newRow("one second") << 1000 << QStringLiteral("1 s");
        QTest::newRow("whole seconds") << 2500 << QStringLiteral("2 s");
    }
    void outputButtonsShowChannelNameAndDuration()
    {
        QFETCH(int, duration);
        QFETCH(QString, text);
        // No duration is set on this one, so its label shows the default of 100 ms in every row.
        TarnOutputInfo first;
        first.setName(QStringLiteral("Red light"));
        TarnOutputInfo second;
        second.setName(QStringLiteral("Marker"));
        second.setDuration(duration);
        const QList<TarnPushButton*> buttons = TarnOutputButton::createButtons({first, second});
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(0)->id(), 0);
        QCOMPARE(buttons.at(1)->id(), 1);
        // Titles count from 1 while ids count from 0.
        QCOMPARE(labelText(buttons.at(0), "_plblOutputTitle"), QStringLiteral("Output 1"));
        QCOMPARE(labelText(buttons.at(1), "_plblOutputTitle"), QStringLiteral("Output 2"));
        QCOMPARE(labelText(buttons.at(0), "_plblName"), QStringLiteral("Red light"));
        QCOMPARE(labelText(buttons.at(0), "_plblDuration"), QStringLiteral("100 ms"));
        QCOMPARE(labelText(buttons.at(1), "_plblDuration"), text);
        // The label may cut the value, but the info keeps the exact duration: behind "2 s" there
        // is still 2500.
        QCOMPARE(static_cast<TarnOutputButton*>(buttons.at(1))->outputInfo().duration(), duration);
        QVERIFY(buttons.at(1)->findChild<QWidget*>(QStringLiteral("outputContentWidget")));
        // One row is enough for the screenshot. There the dialog takes the buttons and deletes
        // them; in the other rows they have no owner. Deleting them by hand in both branches would
        // free them twice.
        if (duration == 0) {
            TarnMultiSelectionDialog dialog(nullptr, QPoint(), TarnDialog::Center);
            dialog.setTitle(QStringLiteral("Outputs"));
            dialog.setButtons(buttons);
            GuiScreenshot::save(&dialog, QStringLiteral("tarnoutputbuttons"));
        } else {
            qDeleteAll(buttons);
        }
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnSelectionDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnselectiondialogs.moc"
