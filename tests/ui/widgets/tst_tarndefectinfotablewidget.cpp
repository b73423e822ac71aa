// The defect information table on the client's live model, fed through the harness
// engine: the cells of a row from the display roles and measures (missing and mistyped
// data included), a product loaded whole and followed tick by tick (each tick's rows and
// each release announced as one range, no defect given two rows), rows of released
// defects removed, clicks and refreshes that never hand on a released defect, a view that
// outlives the model, and the acknowledgement column following the engine's output states.
// A model tester checks every announcement of the table's model against its rows.
#include "tests/support/tarngui/observationfeed.h"
#include "ui/widgets/tarndefectinfotablewidget.h"
#include "ui/widgets/tarntableview.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "platform/widgets/jivtablemodel.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/widgets/tarntablezoom.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using ObservationFeed::feed;
using ObservationFeed::feedDefects;
using ObservationFeed::plainDefect;
using ObservationFeed::variant;
using ObservationFeed::endEdgeAtRow;

namespace {

// Every test can use the same id because init() connects a new engine and takes its model afresh;
// ids above it stand for newer products where a test needs some.
const Tarn::ProductId productId = 1000;
// Set in main() before the test object is built, because the _fixture member dereferences it
// during construction.
TarnApplicationFixture* theFixture = nullptr;

// Asks the table's item model, as a view would, rather than the widget. An invalid value turns
// into an empty string, which is how the tests below recognise a row whose defect is gone.
QString cell(const TarnDefectInfoTableWidget& table, int row, int column, int role = Qt::DisplayRole)
{
    return table.tableModel()->data(table.tableModel()->index(row, column), role).toString();
}

// The first and last row of each announcement of a rows signal.
QList<QPair<int, int>> ranges(const QSignalSpy& spy)
{
    // Argument 0 of rowsInserted and rowsRemoved is the parent, 1 the first row and 2 the last.
    // Each emission gives one pair, so comparing the list with a single pair checks both the range
    // and that it was announced once.
    QList<QPair<int, int>> list;
    for (const QList<QVariant>& call : spy)
        list.append({call.at(1).toInt(), call.at(2).toInt()});
    return list;
}

} // namespace

class TstTarnDefectInfoTableWidget : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The model belongs to the connection, so both pointers are taken again for each test and
        // must not be used after a disconnect. cleanup() disconnects even when a test has already
        // done so itself.
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        _model = _fixture.application().engineConnection()->model();
    }
    void cleanup() { _fixture.application().disconnectFromServer(); }

    // The first four columns are the data put on the defect, the last four the cells expected from
    // it. An invalid variant means that the role is left unset.
    void cellsOfARow_data()
    {
        QTest::addColumn<JivVariant>("names");
        QTest::addColumn<JivVariant>("colors");
        QTest::addColumn<JivVariant>("area");
        QTest::addColumn<JivVariant>("outputs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("shownArea");
        QTest::addColumn<QString>("output");
        const JivVariant none;
        // The first entry of each list decides the cell: Lump with #c00, which is the colour
        // (0xcc, 0, 0). Hole and its blue must not show.
        QTest::newRow("first of two classes")
            << JivVariant(QStringList{"Lump", "Hole"}) << JivVariant(QStringList{"#c00", "#00c"}) << JivVariant(12.5)
            << JivVariant(QStringLiteral("1, 2")) << "Lump" << QColor(0xcc, 0, 0) << 12.5 << "1, 2";
        QTest::newRow("no class data") << none << none << none << none << "Undefined" << QColor(0x77, 0x77, 0x77)
                                       << 0.0 << "No output";
        QTest::newRow("empty lists") << JivVariant(QStringList()) << JivVariant(QStringList()) << none << none
                                     << "Undefined" << QColor(0x77, 0x77, 0x77) << 0.0 << "No output";
        // Values of the wrong type count as missing and are not converted: a plain string is no
        // list of names, the int 7 gives an area of 0.0 and not 7, and the int 3 gives no output
        // text.
        QTest::newRow("mistyped") << JivVariant(QStringLiteral("Lump")) << JivVariant(QStringLiteral("#c00"))
                                  << JivVariant(int(7)) << JivVariant(3) << "Undefined" << QColor(0x77, 0x77, 0x77)
                                  << 0.0 << "No output";
    }
    void cellsOfARow()
    {
        QFETCH(JivVariant, names);
        QFETCH(JivVariant, colors);
        QFETCH(JivVariant, area);
        QFETCH(JivVariant, outputs);
        QFETCH(QString, name);
        QFETCH(QColor, color);
        QFETCH(double, shownArea);
        QFETCH(QString, output);
        // Without the application's decoration the display roles are what the test says.
        _model->setAdapter(nullptr);
        // The third argument is the position that the Y column shows, 250 here; the X column takes
        // its 120 from setMmX() below.
        TarnImageObservation observation = plainDefect(productId, 0, 250.0);
        observation.setXResolution(1.0);
        observation.setMmX(120.0);
        observation.setData(Tarn::DefectDiameterRole, JivVariant(4.0));
        // Invalid values are skipped, so the rows with missing data test a role that was never set
        // rather than one holding an invalid variant. The casts to int give all four pairs one
        // type, which the braced list needs.
        for (auto [role, value] : {std::pair{int(Tarn::DefectClassNamesRole), names},
                                   std::pair{int(Tarn::DefectClassColorsRole), colors},
                                   std::pair{int(Tarn::DefectAreaRole), area},
                                   std::pair{int(Tarn::DefectOutputsTextRole), outputs}})
            if (value.isValid())
                observation.setData(role, value);
        feed(_engine, {variant(observation)}, _model);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        table.setProduct(_model->product(productId), true);
        QCOMPARE(table.rowCount(), 1);
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::ClassColumn), name);
        const QIcon icon =
            table.tableModel()->data(table.tableModel()->index(0, 0), Qt::DecorationRole).value<QIcon>();
        // In a 15 by 15 pixmap, pixel (7, 7) is the exact centre, so a border or a smoothed edge
        // of the icon cannot disturb the comparison.
        QCOMPARE(icon.pixmap(15, 15).toImage().pixelColor(7, 7), color);
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::TimeColumn), Tarn::dateTimeToString(observation.time()));
        // The expected text comes from the same formatting function as the cell, so the test pins
        // the value and not the unit or the number of decimals.
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::XColumn), Tarn::lengthToString(120.0, -1));
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(250.0, -1));
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::AreaColumn), Tarn::areaToString(shownArea));
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::DiameterColumn), Tarn::lengthToString(4.0, -1));
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::OutputColumn), output);
        // The table was given no output acknowledgement, so even the row whose output text is "1,
        // 2" needs none.
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::AcknowledgementColumn), QStringLiteral("Not required"));
    }

    void productIsLoadedAndFollowed()
    {
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        // Attached while the table is still empty, so that it sees every later insertion. It is
        // declared after the table and therefore destroyed before the model it watches.
        QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // No product: an empty table.
        table.setProduct(TarnProductIterator(), true);
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.tableModel()->rowCount(), 0);

        feedDefects(_engine, _model, productId, 150);
        QSignalSpy autoScroll(&table, &TarnDefectInfoTableWidget::autoScrollStateChanged);
        // Without the second argument the product is shown but not followed. The spy above has to
        // exist before this call to catch the announcement.
        table.setProduct(_model->product(productId));
        // One argument: not followed, and so announced.
        QVERIFY(!table.tableView()->zoom()->autoScrollState());
        QVERIFY(autoScroll.count() >= 1);
        // Setting the same product again must replace its rows: 150 are expected below, not 300.
        table.setProduct(_model->product(productId), true);
        QVERIFY(table.tableView()->zoom()->autoScrollState());
        QCOMPARE(table.rowCount(), 150);
        QCOMPARE(table.tableModel()->rowCount(), 150);
        // The first, a middle and the last row: row number and defect index agree as long as the
        // model has released nothing.
        for (int row : {0, 77, 149})
            QCOMPARE(table.defect(row)->index(), row);
        QCOMPARE(table.currentProduct()->productId(), productId);

        // New defects come as the panel relays the model's signal: from the first new one.
        QObject::connect(_model, &TarnAbstractObservationModel::defectsAdded, &table,
                         &TarnDefectInfoTableWidget::addDefects);
        // Thirty defects starting at index 150, so the indexes run to 179 and the table grows from
        // 150 to 180 rows.
        feedDefects(_engine, _model, productId, 30, 150);
        QCOMPARE(table.rowCount(), 180);
        QCOMPARE(table.tableModel()->rowCount(), 180);
        QCOMPARE(table.defect(179)->index(), 179);
        // The feed places defects 10 apart, so the defect with index 179 lies at 1790. Later tests
        // work out their expected Y cells in the same way.
        QCOMPARE(cell(table, 179, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(1790.0, -1));
    }

    void emptyProductSaysSoWithTheFilteredText()
    {
        // A product the model knows only by its end: it holds no defect.
        feed(_engine, {endEdgeAtRow(productId)}, _model);
        // Both conditions are needed for the case to mean anything: the product must be valid, so
        // that it differs from the empty iterator tested above, and yet have no first defect.
        const TarnProductIterator product = _model->product(productId);
        QVERIFY(product.isValid());
        QVERIFY(!_model->firstDefect(productId).isValid());
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        table.setProduct(product, true);
        QCOMPARE(table.rowCount(), 0);
        QVERIFY(table.tableView()->hasNoVisibleRow());
    }

    void releasedDefectsLoseTheirRows()
    {
        // Set before the feed, so that the 300 defects fill the limit exactly and one more goes
        // over it.
        _model->setProperty("maxDefectsPerProduct", 300);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        feedDefects(_engine, _model, productId, 300);
        table.setProduct(_model->product(productId), true);
        QCOMPARE(table.rowCount(), 300);
        QObject::connect(_model, &TarnAbstractObservationModel::observationsRemoved, &table,
                         &TarnDefectInfoTableWidget::checkData);
        // One more over the limit: the model releases the oldest down to its slack.
        feedDefects(_engine, _model, productId, 1, 300);
        // The number kept is read from the model, so the test does not depend on how far it cuts
        // back. If 280 of the 301 defects were kept, the table would have 279 rows, since index
        // 300 never got one, and would begin at index 301 - 280 = 21.
        const int held = _model->defectCount(productId);
        QVERIFY(held < 300);
        // addDefects was not connected: the new defect has no row, the released have none left.
        QCOMPARE(table.rowCount(), held - 1);
        QCOMPARE(table.tableModel()->rowCount(), held - 1);
        for (int row = 0; row < table.rowCount(); ++row)
            QVERIFY(table.defect(row).isValid());
        QCOMPARE(table.defect(0)->index(), 301 - held);
    }

    // checkData() is not connected here, which holds the table in the state between a release in
    // the model and the table's own clean-up.
    void releasedRowsReadEmptyUntilTheTableHears()
    {
        _model->setProperty("maxDefectsPerProduct", 300);
        feedDefects(_engine, _model, productId, 300);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        table.setProduct(_model->product(productId), true);
        // A view has just read row 5; then the model releases its defect and those around it.
        QCOMPARE(cell(table, 5, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(50.0, -1));
        feedDefects(_engine, _model, productId, 1, 300);
        // Indexes 0 to 300 were fed, so 301 less the number kept is the number released, and also
        // the index of the oldest defect left. It must exceed 7 for rows 4 to 6 to lie within the
        // released range.
        const int released = 301 - _model->defectCount(productId);
        QVERIFY(released > 7);
        QCOMPARE(table.rowCount(), 300);
        // Row 5 was the last one read before the release. Its neighbours on either side must now
        // read empty rather than go on from a position that no longer exists, while row 299 still
        // finds its own defect.
        QVERIFY(cell(table, 6, TarnDefectInfoTableWidget::YColumn).isEmpty());
        QVERIFY(!table.defect(6).isValid());
        QCOMPARE(cell(table, 299, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(2990.0, -1));
        QVERIFY(cell(table, 4, TarnDefectInfoTableWidget::YColumn).isEmpty());
        table.checkData();
        QCOMPARE(table.rowCount(), 300 - released);
        // The first remaining row is the defect whose index equals the number released; with 21
        // released it would lie at 210.
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(10.0 * released, -1));
    }

    void deletedProductReachesNoOneThroughClicksOrRefreshes()
    {
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        QSignalSpy clicked(&table, &TarnDefectInfoTableWidget::defectClicked);
        feedDefects(_engine, _model, productId, 3);
        table.setProduct(_model->product(productId), true);
        table.resize(500, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // Taken in viewport coordinates, hence the clicks on the viewport and not on the view. The
        // rectangle is used again after the deletion, when the row is still there but its defect
        // is not.
        const QRect second = table.tableView()->visualRect(table.tableModel()->index(1, 0));
        QTest::mouseClick(table.tableView()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<TarnDefectIterator>()->index(), 1);

        // The model keeps 20 products: 21 newer ones delete this one and its defects.
        for (int i = 1; i <= TarnObservationModel::productWindow; ++i)
            feed(_engine, {variant(plainDefect(productId + i, 0))}, _model);
        // Nothing tells this table about the deletion, so its three rows stay until checkData() is
        // called below. The click in between hits a row that exists but must emit nothing.
        QTRY_VERIFY(!_model->product(productId).isValid());
        QCOMPARE(table.rowCount(), 3);
        QTest::mouseClick(table.tableView()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(clicked.count(), 1);
        // A refresh of the acknowledgement states skips the rows whose defect went.
        _engine->emitOutputStates({3, 0, 0, 0});
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::AcknowledgementColumn), QStringLiteral("Not required"));
        table.checkData();
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(table.tableModel()->rowCount(), 0);
    }

    void rowsComeAndGoAsOneRangePerTick()
    {
        // The numbers are chosen around this limit: 250 and then 350 defects stay under it, 450 go
        // over it.
        _model->setProperty("maxDefectsPerProduct", 400);
        feedDefects(_engine, _model, productId, 250);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.setProduct(_model->product(productId), true);
        // Created after setProduct(), so that loading the first 250 rows is not counted as an
        // insertion.
        QSignalSpy inserted(table.tableModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(table.tableModel(), &QAbstractItemModel::rowsRemoved);
        QObject::connect(_model, &TarnAbstractObservationModel::defectsAdded, &table,
                         &TarnDefectInfoTableWidget::addDefects);
        QObject::connect(_model, &TarnAbstractObservationModel::observationsRemoved, &table,
                         &TarnDefectInfoTableWidget::checkData);

        // Indexes 250 to 349 arrive in one feed and must be announced as one insertion, not as a
        // hundred single ones.
        feedDefects(_engine, _model, productId, 100, 250);
        QCOMPARE(ranges(inserted), (QList<QPair<int, int>>{{250, 349}}));
        // Told again of defects that have their rows: none gets a second one.
        table.addDefects(table.defect(300));
        // The first defect stands for all 350, each of which has its row already; appending from
        // here unchecked would double the table.
        table.addDefects(_model->firstDefect(productId));
        QCOMPARE(table.rowCount(), 350);
        QCOMPARE(inserted.count(), 1);

        // Over the limit the model releases the oldest: their rows go at once, the rest
        // keep their defects, and the tick's new defects are appended.
        feedDefects(_engine, _model, productId, 100, 350);
        // This time both signals are connected, so the table ends with exactly the defects the
        // model keeps. If 380 of the 450 were kept, the rows would run from index 70 to 449.
        const int held = _model->defectCount(productId);
        QVERIFY(held < 400);
        QCOMPARE(table.rowCount(), held);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(table.defect(0)->index(), 450 - held);
        QCOMPARE(table.defect(held - 1)->index(), 449);
        QCOMPARE(cell(table, held - 1, TarnDefectInfoTableWidget::YColumn), Tarn::lengthToString(4490.0, -1));
        QCOMPARE(cell(table, 0, TarnDefectInfoTableWidget::YColumn),
                 Tarn::lengthToString(10.0 * (450 - held), -1));
    }

    void viewOutlivesItsModel()
    {
        feedDefects(_engine, _model, productId, 40);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        table.setProduct(_model->product(productId), true);
        table.resize(500, 300);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        // The connection goes and the application deletes its model: the rows read
        // nothing, the view still paints, and the next check removes them.
        _fixture.application().disconnectFromServer();
        // The rows remain because checkData() is not connected, but there is nothing left behind
        // them. From the disconnect on, _model points to a deleted object and must not be used in
        // this test.
        QCOMPARE(table.rowCount(), 40);
        QVERIFY(cell(table, 39, TarnDefectInfoTableWidget::YColumn).isEmpty());
        QVERIFY(!table.defect(39).isValid());
        // Renders the widget at once, which makes the view ask for the cells of rows that no
        // longer have a defect.
        table.grab();
        table.checkData();
        QCOMPARE(table.rowCount(), 0);
        // An invalid iterator must add nothing, also when the model behind the table is gone.
        table.addDefects(TarnDefectIterator());
        QCOMPARE(table.rowCount(), 0);
    }

    void acknowledgementColumnFollowsTheOutputs()
    {
        ObservationFeed::Placed placed;
        placed.outputs = {0};
        TarnImageObservation withOutput = ObservationFeed::placedDefect(productId, 0, placed).value<TarnImageObservation>();
        // Puts the defect a minute into the past, so that the output state and the acknowledgement
        // that follow are clearly later than it.
        withOutput.setTime(QDateTime::currentDateTimeUtc().addSecs(-60));
        feed(_engine, {variant(withOutput), variant(plainDefect(productId, 1))}, _model);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        table.setOutputAcknowledgement(_fixture.application().outputAcknowledgement());
        table.setProduct(_model->product(productId), true);
        const int column = TarnDefectInfoTableWidget::AcknowledgementColumn;
        // Having an output is not enough: until the engine reports a state for the channel,
        // nothing waits for the operator.
        QCOMPARE(cell(table, 0, column), QStringLiteral("Not required"));
        // Channel 0 latched on: the defect that switched it waits for the operator.
        _engine->emitOutputStates({3, 0, 0, 0});
        QCOMPARE(cell(table, 0, column), QStringLiteral("Not acknowledged"));
        QCOMPARE(table.tableModel()->data(table.tableModel()->index(0, column), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0xbb, 0, 0));
        QCOMPARE(cell(table, 1, column), QStringLiteral("Not required"));
        table.resize(700, 200);
        GuiScreenshot::save(&table, QStringLiteral("tarndefectinfotable-acknowledgement"));
        _fixture.application().acknowledgeOutputs();
        // The column is checked only after both steps, the operator's acknowledgement and the
        // engine's new state for channel 0, which goes from 3 to 2.
        _engine->emitOutputStates({2, 0, 0, 0});
        QCOMPARE(cell(table, 0, column), QStringLiteral("Acknowledged"));
        QCOMPARE(table.tableModel()->data(table.tableModel()->index(0, column), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0, 0xbb, 0));
        // A row that needs no acknowledgement returns no colour at all, which leaves the text in
        // the view's own colour.
        QVERIFY(!table.tableModel()->data(table.tableModel()->index(1, column), Qt::ForegroundRole).isValid());
    }

    // A switch of language after the defects came: the headers and the fallback texts the
    // defects were decorated with in German are shown in English, not one under another.
    void cellsAndHeadersFollowALanguageSwitch()
    {
        TarnApplication& application = _fixture.application();
        // German has to be set before the feed, because the fallback texts are written into the
        // defect when it arrives.
        application.setLanguage(QLocale::German);
        TarnDefectInfoTableWidget table;
        table.setObservationModel(_model);
        feed(_engine, {variant(plainDefect(productId, 0))}, _model);
        table.setProduct(_model->product(productId), true);
        QCOMPARE(table.rowCount(), 1);
        const QString germanOutput = cell(table, 0, TarnDefectInfoTableWidget::OutputColumn);
        // The German wording is not pinned, only that it differs from the English. Without this
        // check the test would pass for nothing if no translation were loaded.
        QVERIFY(germanOutput != QLatin1String("No output"));
        QCOMPARE(_model->firstDefect(productId)->data(Tarn::DefectOutputsTextRole).value<QString>(), germanOutput);

        application.setLanguage(QLocale::English);
        // Delivers the pending language change events to all receivers now, so that the headers
        // are translated before they are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        feed(_engine, {variant(plainDefect(productId, 1))}, _model);
        table.setProduct(_model->product(productId), true);
        QCOMPARE(table.rowCount(), 2);
        QCOMPARE(table.tableModel()->headerData(TarnDefectInfoTableWidget::OutputColumn, Qt::Horizontal).toString(),
                 QStringLiteral("Output"));
        // Row 0 was decorated in German and row 1 after the switch, so the same English text in
        // both shows that the old fallback is recognised and replaced. The test ends in English,
        // the language of the texts the other tests compare with.
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(table, row, TarnDefectInfoTableWidget::ClassColumn), QStringLiteral("Undefined"));
            QCOMPARE(cell(table, row, TarnDefectInfoTableWidget::OutputColumn), QStringLiteral("No output"));
        }
    }

private:
    // Bound once, when the test object is built, unlike the two pointers below, which init() sets
    // for each test.
    TarnApplicationFixture& _fixture = *theFixture;
    HarnessEngine* _engine = nullptr;
    TarnAbstractObservationModel* _model = nullptr;
};

int main(int argc, char** argv)
{
    // The order matters: the fixture provides the application that every widget needs, and the
    // test object binds to it through theFixture. The test, declared last, is destroyed before the
    // fixture.
    TarnApplicationFixture fixture(argv[0]);
    theFixture = &fixture;
    TstTarnDefectInfoTableWidget test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectinfotablewidget.moc"
