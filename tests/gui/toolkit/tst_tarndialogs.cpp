// The dialog base and the dialogs on it: placement at the target point, the button row
// and results, child dialogs in the parent's stack, the title-bar drag, rejectAll(); the
// confirmation dialog, the name selector, the colour picker and the frameless dialog.
// Each dialog is also saved as a screenshot.
#include "gui/toolkit/tarncolorpicker.h"
#include "gui/toolkit/tarnconfirmdialog.h"
#include "gui/toolkit/tarndialog.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnframelessdialog.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnnameselector.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// Searches the whole child tree by object name and gives null when nothing matches. Callers use
// the pointer unchecked, so the names passed here have to match the object names in the dialogs.
QPushButton* rowButton(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Lists the buttons in the fixed order of the loop, not in layout order, so expected lists have to
// follow it.
QStringList visibleRowButtons(TarnDialog* dialog)
{
    QStringList names;
    for (const char* name : {"_pbtnRemove", "_pbtnCancel", "_pbtnNo", "_pbtnYes", "_pbtnOk"}) {
        // isHidden() reads the button's own flag, so the answer holds before the dialog is on
        // screen and while the whole row is hidden; isVisible() would be false in both cases.
        if (!rowButton(dialog, name)->isHidden())
            names.append(QLatin1String(name));
    }
    return names;
}

// Delivers the event straight to the widget before the call returns, so a drag can be played step
// by step. The global position is worked out from where the window stands at this moment. held is
// the state after the event: the button itself on a press, none on a release.
void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& local, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class TstTarnDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function and each data row, so a dialog left in the list
    // fails the test that left it instead of upsetting the next.
    void cleanup() { QVERIFY(TarnDialog::instances().isEmpty()); }

    // The rows aim at (500, 400) with a 449 x 297 dialog and expect its top left corner. Right
    // means 500 - 449 = 51, bottom 400 - 297 = 103, and the centre uses integer halves: 500 - 224
    // = 276 and 400 - 148 = 252.
    void placementPutsTheTargetPointOnTheChosenSpot_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("top left") << int(TarnDialog::TopLeft) << QPoint(500, 400);
        QTest::newRow("top centre") << int(TarnDialog::TopCenter) << QPoint(276, 400);
        QTest::newRow("top right") << int(TarnDialog::TopRight) << QPoint(51, 400);
        QTest::newRow("bottom left") << int(TarnDialog::BottomLeft) << QPoint(500, 103);
        QTest::newRow("bottom centre") << int(TarnDialog::BottomCenter) << QPoint(276, 103);
        QTest::newRow("bottom right") << int(TarnDialog::BottomRight) << QPoint(51, 103);
        QTest::newRow("centre") << int(TarnDialog::Center) << QPoint(276, 252);
    }
    void placementPutsTheTargetPointOnTheChosenSpot()
    {
        QFETCH(int, position);
        QFETCH(QPoint, topLeft);
        TarnDialog dialog(QPoint(500, 400), static_cast<TarnDialog::TargetPosition>(position));
        dialog.resize(449, 297);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.pos(), topLeft);
        // Placed once: a later resize leaves it where it is.
        dialog.resize(600, 350);
        // A wrong move would come through the event loop, so it gets 20 ms to show up; comparing
        // at once could pass too early.
        QTest::qWait(20);
        QCOMPARE(dialog.pos(), topLeft);
    }

    // A null QPoint means no target, and 9 is none of the positions used above; both leave the
    // window where Qt puts it. The reference dialog supplies that place at run time, at the same
    // size because Qt's choice may depend on it.
    void noTargetPointOrABadPositionKeepsQtsPlacement()
    {
        TarnDialog reference(QPoint(), TarnDialog::Center);
        reference.resize(449, 297);
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reference));
        const QPoint qtsOwn = reference.pos();
        TarnDialog badPosition(QPoint(500, 400), static_cast<TarnDialog::TargetPosition>(9));
        badPosition.resize(449, 297);
        badPosition.show();
        QVERIFY(QTest::qWaitForWindowExposed(&badPosition));
        QCOMPARE(badPosition.pos(), qtsOwn);
    }

    void frameModalityAndButtonsAfterConstruction()
    {
        TarnDialog dialog(QPoint(), TarnDialog::Center);
        QCOMPARE(dialog.windowFlags() & (Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
                 Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Qualon"));
        QCOMPARE(visibleRowButtons(&dialog), QStringList{"_pbtnOk"});
        QVERIFY(rowButton(&dialog, "_pbtnOk")->isDefault());
        QCOMPARE(dialog.result(), TarnDialog::Result(0));
        QVERIFY(!dialog.findChild<QToolButton*>("_pbtnClose")->icon().isNull());

        dialog.setButtonVisible(TarnDialog::Remove, true);
        dialog.setButtonVisible(TarnDialog::Result(1), true);  // names no button
        dialog.setButtonText(TarnDialog::Result(7), QStringLiteral("ignored"));
        dialog.setButtonText(TarnDialog::Ok, QStringLiteral("Apply"));
        QCOMPARE(rowButton(&dialog, "_pbtnOk")->text(), QStringLiteral("Apply"));
        // The row is hidden as a frame, which leaves the buttons' own flags alone, so Remove and
        // OK come back together when the frame is shown again.
        dialog.setButtonsVisible(false);
        QVERIFY(dialog.findChild<QFrame*>("_pButtonFrame")->isHidden());
        dialog.setButtonsVisible(true);
        QCOMPARE(visibleRowButtons(&dialog), (QStringList{"_pbtnRemove", "_pbtnOk"}));
    }

    // Every row button accepts and stores its id; the close button and Escape reject.
    void rowButtonsAndRejectionGiveTheResult_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("execResult");
        QTest::addColumn<int>("result");
        QTest::newRow("no") << "_pbtnNo" << 1 << 4;
        QTest::newRow("yes") << "_pbtnYes" << 1 << 3;
        // The Cancel button and the close button both store 2; exec() separates them, with 1 for
        // the button and 0 for closing. A caller that looks at exec() alone would take No and
        // Cancel for consent.
        QTest::newRow("cancel") << "_pbtnCancel" << 1 << 2;
        QTest::newRow("remove") << "_pbtnRemove" << 1 << 6;
        QTest::newRow("ok") << "_pbtnOk" << 1 << 5;
        QTest::newRow("close button") << "_pbtnClose" << 0 << 2;
        QTest::newRow("escape") << "escape" << 0 << 2;
    }
    void rowButtonsAndRejectionGiveTheResult()
    {
        QFETCH(QString, action);
        QFETCH(int, execResult);
        QFETCH(int, result);
        TarnDialog dialog(QPoint(300, 300), TarnDialog::Center);
        for (TarnDialog::Result button : {TarnDialog::Cancel, TarnDialog::Yes, TarnDialog::No, TarnDialog::Remove})
            dialog.setButtonVisible(button, true);
        ModalDialogDriver driver;
        // exec() blocks in its own event loop, so the action is registered first and runs once the
        // dialog is up. The close it causes is what lets exec() return.
        driver.whenShown([action](QDialog* shown) {
            if (action == QLatin1String("escape"))
                QTest::keyClick(shown, Qt::Key_Escape);
            else
                QTest::mouseClick(shown->findChild<QAbstractButton*>(action), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), execResult);
        QVERIFY(driver.handled());
        QCOMPARE(int(dialog.result()), result);
    }

    // Emptying the name disables OK, Yes and No, even those that are not shown, while Cancel,
    // Remove and the close button stay enabled so the dialog can still be left.
    void acceptStateLeavesCancelRemoveAndCloseUsable()
    {
        TarnNameSelector dialog(QPoint(), TarnDialog::Center);
        // A name is set first because clear() on an empty line edit changes nothing and sends no
        // signal, so the buttons would stay as they were.
        dialog.setName(QStringLiteral("x"));
        auto* edit = dialog.findChild<QLineEdit*>("_peditName");
        edit->clear();
        for (const char* name : {"_pbtnOk", "_pbtnYes", "_pbtnNo"})
            QVERIFY2(!rowButton(&dialog, name)->isEnabled(), name);
        for (const char* name : {"_pbtnCancel", "_pbtnRemove"})
            QVERIFY2(rowButton(&dialog, name)->isEnabled(), name);
        QVERIFY(dialog.findChild<QToolButton*>("_pbtnClose")->isEnabled());
    }

    // A dialog built on a parent dialog becomes a page of the parent's stack, not a modal window
    // of its own. The parent's own page is the first, so two children make a count of 3, and the
    // newest is on top.
    void childDialogsArePagesOfTheParentsStack()
    {
        TarnDialog parent(QPoint(400, 300), TarnDialog::Center);
        auto* stack = parent.findChild<QStackedWidget*>("_pStackedWidget");
        auto* older = new TarnDialog(QPoint(10, 10), TarnDialog::TopLeft, &parent);
        auto* newer = new TarnDialog(QPoint(10, 10), TarnDialog::TopLeft, &parent);
        QCOMPARE(stack->count(), 3);
        QCOMPARE(stack->currentWidget(), newer);
        QCOMPARE(newer->windowModality(), Qt::NonModal);
        parent.resize(449, 297);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // 400 - 224 = 176 and 300 - 148 = 152: the parent's own target counts, not the (10, 10) of
        // the children.
        QTRY_COMPARE(parent.pos(), QPoint(176, 152));

        // Dragging the child's title bar moves the parent's window.
        const QPoint press(20, 5);
        sendMouse(newer, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
        // The pointer travels (30, 40) while held, so the window goes from (176, 152) to (206,
        // 192). The release is mapped from the moved window and so lies further away globally; it
        // must not add to the drag.
        sendMouse(newer, QEvent::MouseMove, press + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
        sendMouse(newer, QEvent::MouseButtonRelease, press + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
        QTRY_COMPARE(parent.pos(), QPoint(206, 192));

        // Deleting the top page brings back the one below it, and after the last child the
        // parent's own page 0 is current again.
        delete newer;
        QCOMPARE(stack->currentWidget(), older);
        delete older;
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->currentIndex(), 0);
    }

    void aParentGoesWithItsChildDialogs()
    {
        // The children die after the parent's own part: they must not reach back into it
        // (the address sanitizer sees it when they do).
        auto* parent = new TarnDialog(QPoint(400, 300), TarnDialog::Center);
        QPointer<TarnDialog> child = new TarnDialog(QPoint(10, 10), TarnDialog::TopLeft, parent);
        // The grandchild sits in the child's stack, so one delete has to unwind three levels. The
        // QPointers turn null when their objects are destroyed, and all three dialogs must have
        // left the instance list.
        QPointer<TarnDialog> grandChild = new TarnDialog(QPoint(10, 10), TarnDialog::TopLeft, child);
        delete parent;
        QVERIFY(!child && !grandChild);
        QVERIFY(TarnDialog::instances().isEmpty());
    }

    void dragMovesOnlyFromTheTitleBarWithTheLeftButton()
    {
        TarnDialog dialog(QPoint(300, 200), TarnDialog::TopLeft);
        dialog.resize(449, 297);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.pos(), QPoint(300, 200));
        // The height is read from the live frame, so a point 5 pixels below it is outside the
        // title whatever the style or font.
        const int titleHeight = dialog.findChild<QFrame*>("_pDialogTitleFrame")->height();
        // Right button on the title, then left button below it: neither drags.
        sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(20, 2), Qt::RightButton, Qt::RightButton);
        sendMouse(&dialog, QEvent::MouseMove, QPoint(60, 50), Qt::NoButton, Qt::RightButton);
        sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(60, 50), Qt::RightButton, Qt::NoButton);
        sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(20, titleHeight + 5), Qt::LeftButton, Qt::LeftButton);
        sendMouse(&dialog, QEvent::MouseMove, QPoint(60, 80), Qt::NoButton, Qt::LeftButton);
        sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(60, 80), Qt::LeftButton, Qt::NoButton);
        QTest::qWait(20);
        QCOMPARE(dialog.pos(), QPoint(300, 200));
        // A left press on the title drags until the release.
        sendMouse(&dialog, QEvent::MouseButtonPress, QPoint(20, 2), Qt::LeftButton, Qt::LeftButton);
        // From (20, 2) to (-30, 12) is 50 left and 10 down: 300 - 50 = 250 and 200 + 10 = 210. A
        // negative local x is normal while the button is held and the pointer leaves the widget.
        sendMouse(&dialog, QEvent::MouseMove, QPoint(-30, 12), Qt::NoButton, Qt::LeftButton);
        QTRY_COMPARE(dialog.pos(), QPoint(250, 210));
        sendMouse(&dialog, QEvent::MouseButtonRelease, QPoint(-30, 12), Qt::LeftButton, Qt::NoButton);
        // The release has ended the drag, so a move without a button is ignored; a drag state left
        // set would pull the window along.
        sendMouse(&dialog, QEvent::MouseMove, QPoint(100, 100), Qt::NoButton, Qt::NoButton);
        QTest::qWait(20);
        QCOMPARE(dialog.pos(), QPoint(250, 210));
    }

    void instancesAndRejectAll()
    {
        // With no dialog registered the answer is true; with two open it is false, even though the
        // call closes both.
        QVERIFY(TarnDialog::rejectAll());
        auto first = std::make_unique<TarnDialog>(QPoint(), TarnDialog::Center);
        auto second = std::make_unique<TarnConfirmDialog>(QPoint(), TarnDialog::Center);
        // Derived dialogs are listed too, in creation order. rejectAll() takes them in reverse, so
        // the newest closes first.
        QCOMPARE(TarnDialog::instances(), (QList<TarnDialog*>{first.get(), second.get()}));
        first->show();
        second->show();
        QStringList order;
        connect(first.get(), &QDialog::rejected, this, [&order] { order.append("first"); });
        connect(second.get(), &QDialog::rejected, this, [&order] { order.append("second"); });
        QVERIFY(!TarnDialog::rejectAll());
        QCOMPARE(order, (QStringList{"second", "first"}));
        QVERIFY(first->isHidden() && second->isHidden());
        QCOMPARE(first->result(), TarnDialog::Cancel);
        QCOMPARE(TarnDialog::instances().size(), 2);  // rejected, not destroyed
        second.reset();
        QCOMPARE(TarnDialog::instances(), QList<TarnDialog*>{first.get()});
    }

    void contentReplacesThePlaceholder()
    {
        TarnDialog dialog(QPoint(), TarnDialog::Center);
        QPointer<QWidget> placeholder = dialog.dialogContent();
        QVERIFY(placeholder);
        auto* label = new QLabel(QStringLiteral("content"));
        // The dialog takes the widget over: it renames it, puts it into the content frame and
        // deletes the previous content at once, as the QPointer is checked without running the
        // event loop. Pointers to the old content are dead after this call.
        dialog.setDialogContent(label);
        QVERIFY(!placeholder);
        QCOMPARE(label->objectName(), QStringLiteral("contentWidget"));
        QCOMPARE(label->parentWidget()->objectName(), QStringLiteral("_pDialogContentFrame"));
        QPointer<QWidget> old = label;
        // Null deletes the current content and leaves none; a new widget can still be set
        // afterwards.
        dialog.setDialogContent(nullptr);
        QVERIFY(!old);
        dialog.setDialogContent(new QLabel);
        QVERIFY(dialog.dialogContent());
    }

    void confirmDialogAsksYesOrNo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("execResult");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << "_pbtnYes" << 1 << int(TarnDialog::Yes);
        QTest::newRow("no") << "_pbtnNo" << 1 << int(TarnDialog::No);
        // Closing is a third outcome: exec() gives 0 and the result is Cancel, although this
        // dialog shows no Cancel button. Callers should act on Yes, not on everything that differs
        // from No.
        QTest::newRow("close") << "_pbtnClose" << 0 << int(TarnDialog::Cancel);
    }
    void confirmDialogAsksYesOrNo()
    {
        QFETCH(QString, button);
        QFETCH(int, execResult);
        QFETCH(int, result);
        TarnConfirmDialog dialog(QPoint(), TarnDialog::Center);
        dialog.setTitle(QStringLiteral("Remove rule"));
        dialog.setText(QStringLiteral("Do you really want to remove the rule \"Holes\"?"));
        QCOMPARE(visibleRowButtons(&dialog), (QStringList{"_pbtnNo", "_pbtnYes"}));
        QCOMPARE(dialog.dialogContent()->objectName(), QStringLiteral("contentWidget"));
        if (button == QLatin1String("_pbtnYes"))
            QVERIFY(!GuiScreenshot::save(&dialog, QStringLiteral("dialog-confirm")).isEmpty());
        ModalDialogDriver driver;
        driver.whenShown([button](QDialog* shown) {
            QTest::mouseClick(shown->findChild<QAbstractButton*>(button), Qt::LeftButton);
        });
        QCOMPARE(dialog.exec(), execResult);
        QCOMPARE(int(dialog.result()), result);
    }

    void nameSelectorEnablesOkWhileThereIsAName()
    {
        TarnNameSelector dialog(QPoint(), TarnDialog::Center);
        dialog.setTitle(QStringLiteral("Rename output"));
        QCOMPARE(visibleRowButtons(&dialog), QStringList{"_pbtnOk"});
        QPushButton* ok = rowButton(&dialog, "_pbtnOk");
        dialog.setName(QString());
        QVERIFY(ok->isEnabled());  // a fresh selector keeps OK until the first edit
        dialog.setName(QStringLiteral("Marker"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* edit = dialog.findChild<QLineEdit*>("_peditName");
        QTRY_VERIFY(edit->hasFocus());
        // The whole name is selected when the dialog appears, so typing replaces it and the single
        // Backspace below empties the field.
        QCOMPARE(edit->selectedText(), QStringLiteral("Marker"));
        QVERIFY(!GuiScreenshot::save(&dialog, QStringLiteral("dialog-nameselector")).isEmpty());
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!ok->isEnabled());
        // Blanks count as a name: the text is not trimmed, so two spaces enable OK again and come
        // back from name() unchanged.
        QTest::keyClicks(edit, QStringLiteral("  "));
        QVERIFY(ok->isEnabled());
        QCOMPARE(dialog.name(), QStringLiteral("  "));
        dialog.hide();

        ModalDialogDriver driver;
        driver.whenShown([](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        QCOMPARE(dialog.exec(), 0);
        // Escape does not bring the earlier name back; the edited text stays, so callers have to
        // check exec() before they use name().
        QCOMPARE(dialog.name(), QStringLiteral("  "));
    }

    void colourPickerChoosesWithOneClick()
    {
        TarnColorPicker picker(QPoint(200, 200), TarnDialog::TopLeft);
        picker.setTitle(QStringLiteral("Select color"));
        QVERIFY(picker.findChild<QFrame*>("_pButtonFrame")->isHidden());
        QCOMPARE(picker.dialogContent()->objectName(), QStringLiteral("contentWidget"));
        const QList<QToolButton*> swatches = picker.swatches();
        QCOMPARE(swatches.size(), 16);
        auto* grid = qobject_cast<QGridLayout*>(picker.dialogContent()->layout());
        QVERIFY(grid);
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        // The swatches fill four columns row by row: 11 = 2 x 4 + 3 gives row 2, column 3. The
        // QPoint below holds the pair as (column, row).
        grid->getItemPosition(grid->indexOf(swatches.at(11)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(QPoint(column, row), QPoint(3, 2));
        const QImage swatch = swatches.at(15)->icon().pixmap(50, 50).toImage();
        QCOMPARE(swatch.size(), QSize(50, 50));
        QCOMPARE(swatch.pixelColor(0, 0), QColor(255, 255, 255));
        QCOMPARE(swatch.pixelColor(49, 49), QColor(255, 255, 255));
        QVERIFY(!GuiScreenshot::save(&picker, QStringLiteral("dialog-colorpicker")).isEmpty());
        picker.hide();

        ModalDialogDriver driver;
        driver.whenShown([&swatches](QDialog*) { QTest::mouseClick(swatches.at(11), Qt::LeftButton); });
        QCOMPARE(picker.exec(), int(QDialog::Accepted));
        QCOMPARE(picker.selectedColor(), QColor(255, 255, 150));

        // A fresh picker is used because the first already holds a colour. After a rejection the
        // colour is invalid, which tells nothing chosen apart from black.
        TarnColorPicker closed(QPoint(), TarnDialog::Center);
        driver.whenShown([](QDialog* shown) { QTest::keyClick(shown, Qt::Key_Escape); });
        QCOMPARE(closed.exec(), int(QDialog::Rejected));
        QVERIFY(!closed.selectedColor().isValid());
    }

    void colourPickerInsideAParentDialog()
    {
        TarnDialog parent(QPoint(), TarnDialog::Center);
        parent.setTitle(QStringLiteral("Class properties"));
        auto* picker = new TarnColorPicker(QPoint(), TarnDialog::Center, &parent);
        picker->setTitle(QStringLiteral("Select color"));
        // As the current page the picker is drawn inside the parent's window, so the screenshot is
        // taken of the parent.
        QCOMPARE(parent.findChild<QStackedWidget*>("_pStackedWidget")->currentWidget(), picker);
        parent.resize(300, 260);
        QVERIFY(!GuiScreenshot::save(&parent, QStringLiteral("dialog-colorpicker-child")).isEmpty());
        delete picker;
    }

    void framelessDialogKeepsItsAnchor_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QPoint>("first");
        QTest::addColumn<QPoint>("second");  // after growing to 301 x 201
        // The anchor is (500, 400) and the first size 300 x 200. Centred, that is 500 - 150 = 350
        // and 400 - 100 = 300; 301 / 2 and 201 / 2 still give 150 and 100, so nothing shifts.
        QTest::newRow("centre") << int(Qt::AlignCenter) << QPoint(350, 300) << QPoint(350, 300);
        // The right and bottom edges stay on the target: 500 - 300 = 200, then 500 - 301 = 199,
        // and the same downwards from 400.
        QTest::newRow("bottom right") << int(Qt::AlignRight | Qt::AlignBottom) << QPoint(200, 200)
                                      << QPoint(199, 199);
        QTest::newRow("top left") << int(Qt::AlignLeft | Qt::AlignTop) << QPoint(500, 400) << QPoint(500, 400);
        QTest::newRow("none") << 0 << QPoint(500, 400) << QPoint(500, 400);
        // Right takes precedence over the horizontal centre, so x follows the right edge while y
        // stays centred at 300.
        QTest::newRow("right wins over centre") << int(Qt::AlignRight | Qt::AlignHCenter | Qt::AlignVCenter)
                                                << QPoint(200, 300) << QPoint(199, 300);
    }
    void framelessDialogKeepsItsAnchor()
    {
        QFETCH(int, alignment);
        QFETCH(QPoint, first);
        QFETCH(QPoint, second);
        TarnFramelessDialog dialog(QPoint(500, 400));
        QCOMPARE(dialog.alignment(), Qt::Alignment(Qt::AlignCenter));
        QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
        // setProperty() returns true only for a declared property that accepts the value, so this
        // also checks that alignment can be set by name.
        QVERIFY(dialog.setProperty("alignment", QVariant::fromValue(Qt::Alignment(alignment))));
        QCOMPARE(int(dialog.alignment()), alignment);
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.pos(), first);
        // Unlike TarnDialog, this dialog is placed again on a resize, which is what holds the
        // anchor as the content grows.
        dialog.resize(301, 201);
        QTRY_COMPARE(dialog.pos(), second);
    }

    // The toolkit's texts reach the translation files in their own contexts.
    void textsFollowTheLanguage()
    {
        // No dialog lives through a switch, as the inner scopes destroy it first. The checks cover
        // texts taken at construction, not the retranslation of an open dialog.
        TarnApplication::instance()->setLanguage(QLocale::German);
        {
            TarnConfirmDialog dialog(QPoint(), TarnDialog::Center);
            QCOMPARE(rowButton(&dialog, "_pbtnYes")->text(), QStringLiteral("Ja"));
            QCOMPARE(rowButton(&dialog, "_pbtnNo")->text(), QStringLiteral("Nein"));
            QCOMPARE(rowButton(&dialog, "_pbtnCancel")->text(), QStringLiteral("Abbrechen"));
            QCOMPARE(TarnGui::acknowledgementText(Tarn::Acknowledged), QStringLiteral("Quittiert"));
            QCOMPARE(TarnGui::outputsToString(JivMatrix<int>()), QStringLiteral("Kein Ausgang"));
            QCOMPARE(QCoreApplication::translate("TarnLanesFrame", "Search area"), QStringLiteral("Suchbereich"));
        }
        TarnApplication::instance()->setLanguage(QLocale::Finnish);
        {
            TarnNameSelector dialog(QPoint(), TarnDialog::Center);
            QCOMPARE(dialog.findChild<QLabel*>("label")->text(), QStringLiteral("Nimi:"));
            QCOMPARE(rowButton(&dialog, "_pbtnRemove")->text(), QStringLiteral("Poista"));
        }
        // The application is shared by the tests of this run, so the language goes back to English
        // for those that follow.
        TarnApplication::instance()->setLanguage(QLocale::English);
        TarnConfirmDialog english(QPoint(), TarnDialog::Center);
        QCOMPARE(rowButton(&english, "_pbtnYes")->text(), QStringLiteral("Yes"));
    }

    void framelessDialogMovesOnlyAtTheNextResize()
    {
        TarnFramelessDialog dialog(QPoint(500, 400));
        dialog.resize(300, 200);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_COMPARE(dialog.pos(), QPoint(350, 300));
        // A new alignment moves nothing by itself. The position is worked out again at the next
        // resize, when top left puts the corner on (500, 400), so code that needs the move at once
        // has to resize as well.
        dialog.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QTest::qWait(20);
        QCOMPARE(dialog.pos(), QPoint(350, 300));
        dialog.resize(310, 210);
        QTRY_COMPARE(dialog.pos(), QPoint(500, 400));
    }
};

// The fixture comes first because widgets and TarnApplication::instance() need the application; as
// the earlier local it is also destroyed after the test object.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndialogs.moc"
