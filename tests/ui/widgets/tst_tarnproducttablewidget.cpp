// The product table on the client's live model, fed through the harness engine, with
// its product-code editor: rows that follow the model, codes set for one product or for
// it and all below it, an editor that stays with its product while rows go, clicks that
// close it without a report, double clicks that open a product, and exports started
// from the save-products dialog that write their files.
#include "tests/support/tarngui/observationfeed.h"
#include "ui/widgets/tarnproducttablewidget.h"
#include "ui/widgets/tarntableeditwidget.h"
#include "ui/widgets/tarntablelineedit.h"
#include "ui/widgets/tarntableview.h"
#include "ui/widgets/tarntablezoom.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using ObservationFeed::feed;
using ObservationFeed::feedDefects;
using ObservationFeed::endEdgeAtRow;
using ObservationFeed::productSummary;
using ObservationFeed::recentProductId;

namespace {

// Filled in main() before the tests run; init() is the first to use it.
TarnApplicationFixture* theFixture = nullptr;

// Lets the tests number their products from 0. Fed in this order, product n stands on row n until
// the model drops its oldest product.
Tarn::ProductId idOf(int product)
{
    return recentProductId(product);
}

// Takes the index from the view's own model, because visualRect(), indexWidget() and the selection
// accept only indexes of that model.
QModelIndex cellIndex(TarnProductTableWidget& table, int row, int column)
{
    return table.tableView()->model()->index(row, column);
}

// The text the view shows in a cell.
QString cellText(TarnProductTableWidget& table, int row, int column)
{
    return cellIndex(table, row, column).data().toString();
}

// Emits the view's signal directly, so it works on a table that was never shown. No mouse event is
// involved; the real press and release are tested in aClickOnACodeOpensItsEditor().
void clickCell(TarnProductTableWidget& table, int row, int column)
{
    emit table.tableView()->clicked(cellIndex(table, row, column));
}

// Sends only the double click, without the single click that precedes it when a user does it.
void doubleClickCell(TarnProductTableWidget& table, int row, int column)
{
    emit table.tableView()->doubleClicked(cellIndex(table, row, column));
}

QString codeCell(TarnProductTableWidget& table, int row)
{
    return cellText(table, row, TarnProductTableWidget::ProductCodeColumn);
}

// The code announcements: product id and code, in order.
QList<QPair<Tarn::ProductId, QString>> announced(const QSignalSpy& spy)
{
    // Keeps the order of the emissions, so a comparison checks which products were announced, with
    // which code and in which sequence.
    QList<QPair<Tarn::ProductId, QString>> list;
    for (const QList<QVariant>& call : spy)
        list.append({call.at(0).value<Tarn::ProductId>(), call.at(1).toString()});
    return list;
}

} // namespace

class TstTarnProductTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test has its own connection and model. Both pointers are stale once cleanup(), or
        // the test itself, has disconnected.
        _engine = theFixture->connectHarnessEngine();
        QVERIFY(_engine);
        _model = theFixture->application().engineConnection()->model();
    }
    void cleanup() { theFixture->application().disconnectFromServer(); }

    void rowsFollowTheModel()
    {
        feedDefects(_engine, _model, idOf(0), 3);
        // Product 0 gets its summary and its end, product 1 only defects, so row 0 is a finished
        // product and row 1 a running one.
        feed(_engine, {productSummary(idOf(0), 3), endEdgeAtRow(idOf(0), 5000)}, _model);
        feedDefects(_engine, _model, idOf(1), 2);
        TarnProductTableWidget table;
        // The products are fed before the table is bound, so these two rows come from what the
        // model already holds and not from its signals.
        table.setObservationModel(_model);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.tableView()->model()->rowCount(), 2);
        const TarnProductIterator first = _model->product(idOf(0));
        QCOMPARE(cellText(table, 0, TarnProductTableWidget::StartTimeColumn), Tarn::dateTimeToString(first->time()));
        QCOMPARE(cellText(table, 0, TarnProductTableWidget::EndTimeColumn), Tarn::dateTimeToString(first->endTime()));
        // Guards the comparison above, which would also hold if both texts were empty.
        QVERIFY(!cellText(table, 0, TarnProductTableWidget::EndTimeColumn).isEmpty());
        QCOMPARE(cellText(table, 0, TarnProductTableWidget::LengthColumn), Tarn::lengthToString(first->length(), -1));
        QCOMPARE(cellText(table, 0, TarnProductTableWidget::DefectCountColumn), QStringLiteral("3"));
        // The running product: no end, no length yet; no code: the grey placeholder.
        QCOMPARE(cellText(table, 1, TarnProductTableWidget::EndTimeColumn), QString());
        QCOMPARE(cellText(table, 1, TarnProductTableWidget::LengthColumn), QString());
        QCOMPARE(codeCell(table, 1), QStringLiteral("Click to set"));
        const QModelIndex unset = cellIndex(table, 1, TarnProductTableWidget::ProductCodeColumn);
        QCOMPARE(unset.data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x88, 0x88, 0x88));
        // The placeholder exists only for display. The edit role stays empty, so "Click to set"
        // can never be taken for a code.
        QCOMPARE(unset.data(Qt::EditRole).toString(), QString());
        // Its count until the engine's summary: the defects the model received.
        QCOMPARE(cellText(table, 1, TarnProductTableWidget::DefectCountColumn), QStringLiteral("2"));

        // A new product is a new row; the running product's row is finished in place.
        feed(_engine, {productSummary(idOf(1), 2), endEdgeAtRow(idOf(1), 3000)}, _model);
        // The same row is read again: the end fills in its empty cells and adds no row.
        QVERIFY(!cellText(table, 1, TarnProductTableWidget::EndTimeColumn).isEmpty());
        QCOMPARE(cellText(table, 1, TarnProductTableWidget::DefectCountColumn), QStringLiteral("2"));
        feedDefects(_engine, _model, idOf(2), 1);
        QCOMPARE(table.rowCount(), 3);
        // The summary says 1200 although one defect was fed, so the "1,200" below can come only
        // from the summary and not from counting.
        feed(_engine, {productSummary(idOf(2), 1200)}, _model);
        // The one-second refresh: the count of the running product and its code from the model.
        _model->setProductCode(idOf(2), QStringLiteral("R-17"));
        // The refresh runs once a second, so the cell is polled; three seconds leave room for a
        // late tick.
        QTRY_COMPARE_WITH_TIMEOUT(cellText(table, 2, TarnProductTableWidget::DefectCountColumn),
                                  QStringLiteral("1,200"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(codeCell(table, 2), QStringLiteral("R-17"), 3000);
        // A set code is in the view's own colour; the refreshed running row shows its length.
        QVERIFY(!cellIndex(table, 2, TarnProductTableWidget::ProductCodeColumn).data(Qt::ForegroundRole).isValid());
        QCOMPARE(cellText(table, 2, TarnProductTableWidget::LengthColumn),
                 Tarn::lengthToString(_model->product(idOf(2))->length(), -1));
        table.resize(600, 200);
        GuiScreenshot::save(&table, QStringLiteral("tarnproducttable-rows"));

        // The application deletes its model with the connection: the table lets go.
        theFixture->application().disconnectFromServer();
        // No call is needed here: the table empties itself and forgets the model when that is
        // deleted. The cleanup() that follows disconnects a second time.
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.tableView()->model()->rowCount(), 0);
        QVERIFY(!table.observationModel());
    }

    void codesAreSetForOneOrAllFollowing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("shown");     // the five code cells afterwards
        QTest::addColumn<QStringList>("announced"); // codes in order, from the edited row on
        const QString unset = QStringLiteral("Click to set");
        // A number at the end of the code is counted up from row to row: LOT7, LOT8, LOT9 and then
        // LOT10, so the number may gain a digit. The row above the edited one keeps its
        // placeholder.
        QTest::newRow("save all on the second row") << 1 << "LOT7" << true
                                                    << QStringList{unset, "LOT7", "LOT8", "LOT9", "LOT10"}
                                                    << QStringList{"LOT7", "LOT8", "LOT9", "LOT10"};
        // The count keeps the width of the number: 007 is followed by 008, not by 8.
        QTest::newRow("leading zeros kept") << 2 << "007" << true << QStringList{unset, unset, "007", "008", "009"}
                                            << QStringList{"007", "008", "009"};
        // Without a number to count up, the following products get the same code.
        QTest::newRow("no digits repeated") << 3 << "ABC" << true << QStringList{unset, unset, unset, "ABC", "ABC"}
                                            << QStringList{"ABC", "ABC"};
        QTest::newRow("save all on the last row") << 4 << "Z9" << true << QStringList{unset, unset, unset, unset, "Z9"}
                                                  << QStringList{"Z9"};
        QTest::newRow("save one") << 1 << "LOT7" << false << QStringList{unset, "LOT7", unset, unset, unset}
                                  << QStringList{"LOT7"};
        // The test sets A1 to A5 beforehand, since clearing shows only on codes that exist. Rows 2
        // to 4 lose theirs and each is announced with an empty code; rows 0 and 1 keep A1 and A2.
        QTest::newRow("empty code for all") << 2 << "" << true << QStringList{"A1", "A2", unset, unset, unset}
                                            << QStringList{"", "", ""};
    }
    void codesAreSetForOneOrAllFollowing()
    {
        QFETCH(int, row);
        QFETCH(QString, code);
        QFETCH(bool, all);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, announced);
        for (int product = 0; product < 5; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        // The empty-code case starts from codes already set.
        if (code.isEmpty())
            for (int product = 0; product < 5; ++product)
                _model->setProductCode(idOf(product), QStringLiteral("A%1").arg(product + 1));
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        QSignalSpy codes(&table, &TarnProductTableWidget::productCodeChanged);
        clickCell(table, row, TarnProductTableWidget::ProductCodeColumn);
        TarnTableEditWidget* editor = table.editor();
        QVERIFY(editor);
        // The table's editor and the widget the view has placed in the cell must be the same
        // object; after saving, both have to be gone.
        QVERIFY(table.tableView()->indexWidget(cellIndex(table, row, TarnProductTableWidget::ProductCodeColumn)) == editor);
        auto* edit = editor->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit"));
        // Removes the code the editor was opened with. For the empty case this is the whole input,
        // as keyClicks() then types nothing.
        edit->clear();
        QTest::keyClicks(edit, code);
        editor->findChild<QToolButton*>(all ? QStringLiteral("_pbtnSaveAll") : QStringLiteral("_pbtnSaveOne"))->click();
        QVERIFY(!table.editor());
        QVERIFY(!table.tableView()->indexWidget(cellIndex(table, row, TarnProductTableWidget::ProductCodeColumn)));
        QStringList cells;
        for (int r = 0; r < 5; ++r)
            cells << codeCell(table, r);
        QCOMPARE(cells, shown);
        // The scope operator is needed because the fetched column of the same name hides the
        // function.
        const auto calls = ::announced(codes);
        // Compared first, because the loop below indexes the expected codes by the number of
        // calls.
        QCOMPARE(calls.size(), announced.size());
        for (int i = 0; i < calls.size(); ++i) {
            // The announcements start at the edited row and go downwards, so call i belongs to
            // product row + i.
            QCOMPARE(calls.at(i).first, idOf(row + i));
            QCOMPARE(calls.at(i).second, announced.at(i));
            // The model got each code through the table's own connection.
            QCOMPARE(_model->product(idOf(row + i))->productCode(), announced.at(i));
        }
    }

    // Each row gives the code the editor opens with, what is typed, how the editing ends, and the
    // code and the save-all flag that ready() must then carry.
    void editorEndsInOneOfFourWays_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("all");
        QTest::newRow("return") << "A1" << "B2" << "return" << "B2" << false;
        QTest::newRow("save one") << "A1" << "B2" << "one" << "B2" << false;
        QTest::newRow("save all") << "A1" << "B2" << "all" << "B2" << true;
        // Escape reports too, but with the code the editor was opened with: A1, not the typed B2.
        QTest::newRow("escape after typing") << "A1" << "B2" << "escape" << "A1" << false;
        QTest::newRow("escape on an empty cell") << "" << "B2" << "escape" << "" << false;
        QTest::newRow("empty text is reported") << "A1" << "" << "return" << "" << false;
    }
    void editorEndsInOneOfFourWays()
    {
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, action);
        QFETCH(QString, reported);
        QFETCH(bool, all);
        QWidget window;
        QLineEdit elsewhere(&window);
        // The editor is tested without a table. Row 3 and column 4 are arbitrary; it only has to
        // hand them back in ready().
        auto* editor = new TarnTableEditWidget(3, 4, initial, &window);
        editor->move(0, 40);
        QSignalSpy ready(editor, &TarnTableEditWidget::ready);
        window.show();
        // Focus exists only in an active window, so the focus checks below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* edit = editor->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit"));
        QVERIFY(edit->hasFocus());
        // The initial text is selected: typing replaces it.
        QCOMPARE(edit->selectedText(), initial);
        // Since the whole initial text is selected, one backspace empties the field.
        if (typed.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), typed);
        // Losing the focus reports nothing.
        elsewhere.setFocus();
        QVERIFY(!edit->hasFocus());
        QCOMPARE(ready.count(), 0);
        // The keys are sent straight to the line edit, so they arrive although the focus has just
        // been moved elsewhere.
        if (action == QLatin1String("return"))
            QTest::keyClick(edit, Qt::Key_Return);
        else if (action == QLatin1String("escape"))
            QTest::keyClick(edit, Qt::Key_Escape);
        else
            editor->findChild<QToolButton*>(action == QLatin1String("all") ? "_pbtnSaveAll" : "_pbtnSaveOne")->click();
        // Exactly one report: closing by key or button must not add a second one, and the loss of
        // focus before it must not have counted.
        QCOMPARE(ready.count(), 1);
        QCOMPARE(ready.at(0).at(0).toInt(), 3);
        QCOMPARE(ready.at(0).at(1).toInt(), 4);
        QCOMPARE(ready.at(0).at(2).toString(), reported);
        QCOMPARE(ready.at(0).at(3).toBool(), all);
    }

    void editorStaysWithItsProductWhileRowsGo()
    {
        // Fills the model to the number of products it keeps, so that the next one fed pushes out
        // the oldest.
        const int products = TarnObservationModel::productWindow;
        for (int product = 0; product < products; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        QCOMPARE(table.rowCount(), products);
        QSignalSpy codes(&table, &TarnProductTableWidget::productCodeChanged);
        clickCell(table, 5, TarnProductTableWidget::ProductCodeColumn);
        // A guarded pointer: it becomes null when the table deletes the editor, so it can be
        // tested after the editor has been closed.
        QPointer<TarnTableEditWidget> editor = table.editor();
        QVERIFY(editor);
        // A new product pushes the oldest out of the model: every row moves up by one.
        feedDefects(_engine, _model, idOf(products), 1);
        QTRY_VERIFY(!_model->product(idOf(0)).isValid());
        // One row went at the top and one came at the bottom, so the count alone would not show
        // the shift. Product 5, first on row 5, is now on row 4.
        QCOMPARE(table.rowCount(), products);
        QCOMPARE(table.product(4)->productId(), idOf(5));
        QVERIFY(table.editor() == editor);
        QVERIFY(table.tableView()->indexWidget(cellIndex(table, 4, TarnProductTableWidget::ProductCodeColumn)) == editor);
        auto* edit = editor->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit"));
        QTest::keyClicks(edit, QStringLiteral("K1"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Had the editor kept the row it was opened on, K1 would have gone to product 6, which now
        // stands on row 5. The checks below make sure that product has no code.
        QCOMPARE(announced(codes), (QList<QPair<Tarn::ProductId, QString>>{{idOf(5), QStringLiteral("K1")}}));
        QCOMPARE(codeCell(table, 4), QStringLiteral("K1"));
        QCOMPARE(codeCell(table, 5), QStringLiteral("Click to set"));
        QCOMPARE(_model->product(idOf(6))->productCode(), QString());

        // An editor whose own product goes is closed without a word, and stays mute.
        clickCell(table, 0, TarnProductTableWidget::ProductCodeColumn);
        // Row 0 now holds product 1, the oldest one left and therefore the next to go.
        editor = table.editor();
        QVERIFY(editor);
        feedDefects(_engine, _model, idOf(products + 1), 1);
        QTRY_VERIFY(!_model->product(idOf(1)).isValid());
        QVERIFY(!table.editor());
        // The closed editor may still exist until it is deleted. If it does, pressing its button
        // must not reach the table; the one announcement counted is still K1.
        if (editor)
            editor->findChild<QToolButton*>(QStringLiteral("_pbtnSaveAll"))->click();
        QCOMPARE(codes.count(), 1);
        QCOMPARE(codeCell(table, 0), QStringLiteral("Click to set"));
    }

    void clicksElsewhereCloseTheEditorWithoutAWord()
    {
        for (int product = 0; product < 3; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        QSignalSpy codes(&table, &TarnProductTableWidget::productCodeChanged);
        QSignalSpy opened(&table, &TarnProductTableWidget::productClicked);
        clickCell(table, 0, TarnProductTableWidget::ProductCodeColumn);
        QPointer<TarnTableEditWidget> first = table.editor();
        QTest::keyClicks(first->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit")), QStringLiteral("typed"));
        // A click on another row: the typed text stays in the cell, nothing is announced.
        clickCell(table, 2, TarnProductTableWidget::StartTimeColumn);
        QVERIFY(!table.editor());
        // The text stays as the cell's display only. The model never received it, which is why
        // binding the model again further down brings the placeholder back.
        QCOMPARE(codeCell(table, 0), QStringLiteral("typed"));
        QCOMPARE(codes.count(), 0);
        // A late report from the closed editor changes nothing.
        if (first)
            emit first->ready(0, TarnProductTableWidget::ProductCodeColumn, QStringLiteral("late"), true);
        QCOMPARE(codes.count(), 0);

        // Double clicks: a product opens from any column but the code's.
        doubleClickCell(table, 1, TarnProductTableWidget::StartTimeColumn);
        // One signal with product 1. The double click on the code column that follows must leave
        // this count unchanged.
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<TarnProductIterator>()->productId(), idOf(1));
        doubleClickCell(table, 1, TarnProductTableWidget::ProductCodeColumn);
        QCOMPARE(opened.count(), 1);

        // Binding the model again rebuilds the rows and drops an open editor unheard.
        clickCell(table, 1, TarnProductTableWidget::ProductCodeColumn);
        QVERIFY(table.editor());
        // The same model is given a second time, so the table has to drop its rows, its open
        // editor and its old connections before it builds them anew.
        table.setObservationModel(_model);
        QVERIFY(!table.editor());
        QCOMPARE(table.rowCount(), 3);
        QCOMPARE(codeCell(table, 0), QStringLiteral("Click to set"));
        QCOMPARE(codes.count(), 0);
        // Only the one connection to the model: a code reaches it once.
        clickCell(table, 1, TarnProductTableWidget::ProductCodeColumn);
        QTest::keyClick(table.editor()->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit")), Qt::Key_Escape);
        // Escape reports the code the editor was opened with, here the empty one, so a single
        // announcement is expected and not none.
        QCOMPARE(codes.count(), 1);
    }

    void editorInTheShownTableOutlivesTheFocus()
    {
        for (int product = 0; product < 3; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        // Set before the table is bound, so the row and later the editor start with a code that
        // Escape can bring back.
        _model->setProductCode(idOf(1), QStringLiteral("A-009"));
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        table.resize(600, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowActive(&table));
        QSignalSpy codes(&table, &TarnProductTableWidget::productCodeChanged);
        clickCell(table, 1, TarnProductTableWidget::ProductCodeColumn);
        QPointer<TarnTableEditWidget> editor = table.editor();
        QVERIFY(editor);
        auto* edit = editor->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit"));
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->text(), QStringLiteral("A-009"));
        QTest::keyClicks(edit, QStringLiteral("B-1"));
        // The editor sits over its cell, in a row tall enough for it.
        const QRect cell = table.tableView()->visualRect(cellIndex(table, 1, TarnProductTableWidget::ProductCodeColumn));
        QVERIFY(cell.height() >= editor->sizeHint().height());
        // Polled, because the view may place the editor only when it next lays itself out.
        QTRY_COMPARE(editor->geometry(), cell);
        GuiScreenshot::save(&table, QStringLiteral("tarnproducttable-editor"));
        // Losing the focus neither closes the editor nor announces its text.
        table.tableView()->setFocus();
        QTRY_VERIFY(!edit->hasFocus());
        // Lets anything queued by the loss of focus run first, so that a delayed close or report
        // would show up in the checks below.
        QCoreApplication::processEvents();
        QVERIFY(table.editor() == editor);
        QCOMPARE(codes.count(), 0);
        // Escape reaches the editor, not the table: the code it was opened with is announced.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Escape);
        QVERIFY(!table.editor());
        // The typed B-1 is discarded and the code is announced unchanged.
        QCOMPARE(announced(codes), (QList<QPair<Tarn::ProductId, QString>>{{idOf(1), QStringLiteral("A-009")}}));
        QCOMPARE(codeCell(table, 1), QStringLiteral("A-009"));
        // editor() is empty at once, but the widget itself is deleted later by the event loop, so
        // the guarded pointer has to be polled.
        QTRY_VERIFY(!editor);
    }

    // The operator's clicks, pressed and released on the table's viewport: the first click
    // on a code opens its editor, in a row as tall as the editor, and a click on another
    // code moves the editor there. No row changes its height on the way, so the release
    // lands on the row the press chose.
    void aClickOnACodeOpensItsEditor()
    {
        for (int product = 0; product < 4; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        table.resize(600, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        TarnTableView* view = table.tableView();
        // Reads the height of every row afresh at each call, so that lists from before and after a
        // click can be compared as a whole.
        const auto heights = [view] {
            QList<int> list;
            for (int row = 0; row < view->model()->rowCount(); ++row)
                list << view->rowHeight(row);
            return list;
        };
        const QList<int> shown = heights();
        // A set with one element means that all rows are equally tall.
        QCOMPARE(QSet<int>(shown.cbegin(), shown.cend()).size(), 1);
        // Works out the cell's rectangle at each click, since an earlier step may have moved the
        // rows. mouseClick() sends both the press and the release to that point.
        const auto clickCode = [&](int row) {
            const QRect cell = view->visualRect(cellIndex(table, row, TarnProductTableWidget::ProductCodeColumn));
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        };
        // The first click finds no editor open, the second moves the editor up and the third moves
        // it down, so both directions are covered.
        for (const int row : {2, 0, 3}) {
            clickCode(row);
            QVERIFY2(table.editor(), qPrintable(QStringLiteral("no editor on row %1").arg(row)));
            QCOMPARE(table.editor()->row(), row);
            // If opening an editor made its row taller, the rows below would shift between press
            // and release, and the click would end on another row.
            QCOMPARE(heights(), shown);
            QVERIFY(view->visualRect(cellIndex(table, row, TarnProductTableWidget::ProductCodeColumn)).height()
                    >= table.editor()->sizeHint().height());
        }
        // A click on another column closes the editor; the rows keep their height.
        const QRect time = view->visualRect(cellIndex(table, 1, TarnProductTableWidget::StartTimeColumn));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, time.center());
        QVERIFY(!table.editor());
        QCOMPARE(heights(), shown);
        // Zooming keeps the rows alike and tall enough for the editor.
        view->zoom()->zoomIn();
        view->zoom()->zoomIn();
        clickCode(1);
        QVERIFY(table.editor());
        // Compared only with itself and not with the heights before, since zooming is free to
        // change them. Closing the editor must then leave these new heights as they are.
        const QList<int> zoomed = heights();
        QCOMPARE(QSet<int>(zoomed.cbegin(), zoomed.cend()).size(), 1);
        QVERIFY(view->visualRect(cellIndex(table, 1, TarnProductTableWidget::ProductCodeColumn)).height()
                >= table.editor()->sizeHint().height());
        QTest::keyClick(table.editor()->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit")), Qt::Key_Escape);
        QVERIFY(!table.editor());
        QCOMPARE(heights(), zoomed);
    }

    // The title turns to the plural with two selected rows, while the button reads "Export" from
    // one row on and "Save" when there is nothing to export.
    void dialogIsTitledByTheSelection_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ok");
        QTest::newRow("none") << QList<int>{} << "Export product" << "Save";
        QTest::newRow("one") << QList<int>{1} << "Export product" << "Export";
        QTest::newRow("two") << QList<int>{0, 2} << "Export products" << "Export";
    }
    void dialogIsTitledByTheSelection()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QString, title);
        QFETCH(QString, ok);
        for (int product = 0; product < 3; ++product)
            feedDefects(_engine, _model, idOf(product), 1);
        // A known value stored beforehand, so that the last check can tell whether the cancelled
        // dialog has overwritten it.
        TarnClientSettings().setValue(QStringLiteral("selectedExportSettingsId"), 7);
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        // Adds whole rows to the selection one at a time; selecting again without clearing keeps
        // rows 0 and 2 selected together.
        for (int row : rows)
            table.tableView()->selectionModel()->select(cellIndex(table, row, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ModalDialogDriver driver;
        QString shownTitle;
        QString shownOk;
        // Has to be registered before the dialog opens, because a modal dialog blocks the call
        // that opens it. The texts are copied out and compared later, as a failing QCOMPARE in
        // here would leave only the lambda and not the test.
        driver.whenShown([&](QDialog* dialog) {
            shownTitle = dialog->findChild<QLabel*>(QStringLiteral("_plblTitle"))->text();
            shownOk = dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->text();
            dialog->reject();
        });
        // Triggers the frame by the method's name, without looking for a button. invokeMethod()
        // returns false if there is no such method, so a renamed one fails here.
        QVERIFY(QMetaObject::invokeMethod(table.findChild<TarnImageControlFrame*>(), "saveSettingsClicked"));
        QVERIFY(driver.handled());
        QCOMPARE(shownTitle, title);
        QCOMPARE(shownOk, ok);
        // Cancelled: the remembered setting stays.
        QCOMPARE(TarnClientSettings().value(QStringLiteral("selectedExportSettingsId")).toInt(), 7);
    }

    void exportFromTheDialogWritesTheReports()
    {
        QTemporaryDir reports;
        QVERIFY(reports.isValid());
        // Asks for a CSV and a PDF file in the temporary directory and for no printout, so the
        // files can be counted afterwards. The directory is removed with its contents when the
        // test ends.
        const QVariantMap setting{{"name", "Shift"}, {"exportId", 1}, {"directory", reports.path()}, {"saveCSV", true},
                                  {"savePDF", true}, {"print", false}, {"flipX", false}, {"flipY", false},
                                  {"exportType", 0}, {"classes", QVariantList{-1}}};
        TarnClientSettings settings;
        // The setting wanted stands second and is remembered by its exportId of 1, so simply
        // taking the first entry would export with "Other" and fail the check of the file name.
        settings.setValue(QStringLiteral("exportSettings"), QVariantList{QVariantMap{{"name", "Other"}}, setting});
        settings.setValue(QStringLiteral("selectedExportSettingsId"), 1);
        settings.setValue(QStringLiteral("exportSettingsView"), 0);
        settings.sync();
        feedDefects(_engine, _model, idOf(0), 4);
        feed(_engine, {endEdgeAtRow(idOf(0))}, _model);
        feedDefects(_engine, _model, idOf(1), 2);
        TarnProductTableWidget table;
        table.setObservationModel(_model);
        // Only the finished product is selected; the running product on row 1 must produce no
        // file.
        table.tableView()->selectRow(0);
        // The table itself only requests an export. The application carries it out, so the test
        // makes the connection between them.
        QObject::connect(&table, &TarnProductTableWidget::exportRequested, &theFixture->application(),
                         &TarnApplication::exportProducts);
        // Created before the dialog is confirmed, so that no change of state is missed, however
        // fast the export is.
        QSignalSpy exportState(&theFixture->application(), &TarnApplication::exportStateChanged);
        ModalDialogDriver driver;
        driver.whenShown([&](QDialog* dialog) {
            GuiScreenshot::save(dialog, QStringLiteral("tarnproducttable-export-dialog"));
            dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->click();
        });
        QVERIFY(QMetaObject::invokeMethod(table.findChild<TarnImageControlFrame*>(), "saveSettingsClicked"));
        QVERIFY(driver.handled());
        QCOMPARE(TarnClientSettings().value(QStringLiteral("selectedExportSettingsId")).toInt(), 1);
        // The export goes on after the dialog has closed. It is finished when the last reported
        // state is false; the list is tested for emptiness first, because last() needs an element
        // and nothing may have been reported yet.
        QTRY_VERIFY_WITH_TIMEOUT(!exportState.isEmpty() && !exportState.last().at(0).toBool(), 30000);
        const QStringList written = QDir(reports.path()).entryList(QDir::Files);
        // One file of each kind shows that only the selected product was exported. It also
        // guarantees that the list is not empty when first() is called below.
        QCOMPARE(written.filter(QStringLiteral(".csv")).size(), 1);
        QCOMPARE(written.filter(QStringLiteral(".pdf")).size(), 1);
        QVERIFY(written.first().startsWith(QStringLiteral("Shift_")));
    }

private:
    // Both are set by init() for each test and belong to the connection of that test, not to this
    // object.
    HarnessEngine* _engine = nullptr;
    TarnAbstractObservationModel* _model = nullptr;
};

int main(int argc, char** argv)
{
    // The fixture comes first because the widgets need its application and init() reaches it
    // through theFixture; as the first object declared here it is also the last one destroyed.
    TarnApplicationFixture fixture(argv[0]);
    theFixture = &fixture;
    TstTarnProductTableWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnproducttablewidget.moc"
