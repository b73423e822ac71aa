// The table model under Qt's model tester: headers, appended rows and their ownership,
// bulk insertion announced as the rows really are, cell data per role, removal and clearing.
#include "platform/widgets/jivmodelitem.h"
#include "platform/widgets/jivtablemodel.h"
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Number of CountedItem objects in existence. It is shared by all tests in this program and set
// back by init(), so a leak in one test does not upset the counts of the next.
int alive = 0;

// Counts its own construction and destruction. The destructor overrides a virtual one, so deleting
// through a JivModelItem pointer is counted too.
class CountedItem : public JivModelItem
{
public:
    explicit CountedItem(const QString& text) : JivModelItem(text) { ++alive; }
    ~CountedItem() override { --alive; }
};

// The items are allocated here and owned by nobody until the list is passed to insertRow(), which
// hands them to the table.
QList<JivModelItem*> row(const QStringList& texts)
{
    QList<JivModelItem*> items;
    for (const QString& text : texts)
        items.append(new CountedItem(text));
    return items;
}

struct Table
{
    // Members are built in the order of their declaration: the model needs the view, and the
    // tester needs the model. They go in reverse, so the tester is gone before the view and its
    // model. In QtTest mode a breach of the model rules is a test failure.
    Table() : model(new JivTableModel(&view)), tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest) {}
    QTableView view;
    JivTableModel* model;
    QAbstractItemModelTester tester;
};

} // namespace

class TestJivTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and every data row.
    void init() { alive = 0; }
    void becomesTheViewsModelWithItsHeaders();
    void rowsAreAppendedAndOwned();
    void bulkInsertionIsAnnouncedAsTheRowsReallyAre_data();
    void bulkInsertionIsAnnouncedAsTheRowsReallyAre();
    void cellDataPerRole();
    void removeRowsAndClearDeleteTheItems();
};

void TestJivTableModel::becomesTheViewsModelWithItsHeaders()
{
    Table t;
    // Constructing the model with the view was enough; nobody called setModel() here.
    QCOMPARE(t.view.model(), t.model);
    t.model->insertColumns(0, 3);
    t.model->setHeaderTitles({QStringLiteral("Class"), QStringLiteral("Time"), QStringLiteral("X")});
    QCOMPARE(t.model->columnCount(), 3);
    QCOMPARE(t.model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Time"));
    QCOMPARE(t.view.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("X"));
}

void TestJivTableModel::rowsAreAppendedAndOwned()
{
    {
        Table t;
        t.model->insertColumns(0, 2);
        QSignalSpy inserted(t.model, &QAbstractItemModel::rowsInserted);
        t.model->insertRow(row({"a", "b"}));
        t.model->insertRow(row({"c"}));
        // A row wider than the table widens it.
        t.model->insertRow(row({"d", "e", "f"}));
        QCOMPARE(inserted.count(), 3);
        // The arguments of rowsInserted are parent, first and last. The third row is announced at
        // index 2, so rows go to the end.
        QCOMPARE(inserted.at(2).at(1).toInt(), 2);
        QCOMPARE(t.model->rowCount(), 3);
        QCOMPARE(t.model->columnCount(), 3);
        QCOMPARE(t.model->data(t.model->index(2, 2)).toString(), QStringLiteral("f"));
        // The second row has one item in a table of three columns. Its missing cells read as an
        // invalid QVariant.
        QCOMPARE(t.model->data(t.model->index(1, 1)), QVariant());
        // The rows hold 2 + 1 + 3 items; empty cells have none.
        QCOMPARE(alive, 6);
    }
    // Destroying the table must delete every item that was handed over.
    QCOMPARE(alive, 0);
}

void TestJivTableModel::bulkInsertionIsAnnouncedAsTheRowsReallyAre_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("added");
    // The defect table announces (0, n) for n rows appended after what it holds.
    QTest::newRow("announced one too many, from 0") << 2 << 0 << 3 << 3;
    QTest::newRow("announced right") << 0 << 0 << 2 << 3;
    // One row is announced and none comes, so there must be no signal at all.
    QTest::newRow("nothing added") << 1 << 0 << 0 << 0;
}

void TestJivTableModel::bulkInsertionIsAnnouncedAsTheRowsReallyAre()
{
    QFETCH(int, before);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, added);
    Table t;
    t.model->insertColumns(0, 1);
    for (int i = 0; i < before; ++i)
        t.model->insertRow(row({QStringLiteral("old")}));
    QSignalSpy inserted(t.model, &QAbstractItemModel::rowsInserted);
    t.model->beginInsertRows(first, last);
    for (int i = 0; i < added; ++i)
        t.model->insertRow(row({QString::number(i)}));
    // Rows added between the two calls are held back until endInsertRows(), when their real number
    // is known.
    QCOMPARE(inserted.count(), 0);
    t.model->endInsertRows();
    QCOMPARE(t.model->rowCount(), before + added);
    if (added == 0) {
        QCOMPARE(inserted.count(), 0);
        return;
    }
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), before);
    QCOMPARE(inserted.first().at(2).toInt(), before + added - 1);
    QCOMPARE(t.model->data(t.model->index(before, 0)).toString(), QStringLiteral("0"));
}

void TestJivTableModel::cellDataPerRole()
{
    Table t;
    t.model->insertColumns(0, 2);
    t.model->insertRow(row({"a"}));
    QSignalSpy changed(t.model, &QAbstractItemModel::dataChanged);
    // The colour is stored beside the text, which still reads "a" further down.
    QVERIFY(t.model->setData(0, 0, QColor(Qt::red), Qt::ForegroundRole));
    // The cell without an item gets one.
    QVERIFY(t.model->setData(0, 1, QStringLiteral("b"), Qt::DisplayRole));
    QVERIFY(!t.model->setData(1, 0, QStringLiteral("no row"), Qt::DisplayRole));
    QVERIFY(!t.model->setData(0, 2, QStringLiteral("no column"), Qt::DisplayRole));
    // The two refused calls add no signal: a cell outside the table is neither changed nor
    // created.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(t.model->data(t.model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    QCOMPARE(t.model->data(t.model->index(0, 0)).toString(), QStringLiteral("a"));
    // Text written under DisplayRole is also what EditRole reads.
    QCOMPARE(t.model->data(t.model->index(0, 1), Qt::EditRole).toString(), QStringLiteral("b"));
    auto* icon = new JivModelItem(QStringLiteral("i"));
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::blue);
    icon->setIcon(QIcon(pixmap));
    t.model->insertRow({icon});
    QVERIFY(!t.model->data(t.model->index(1, 0), Qt::DecorationRole).value<QIcon>().isNull());
    // Only the item holding "a" is a CountedItem. The icon item is a plain JivModelItem, and so is
    // not counted.
    QCOMPARE(alive, 1);
}

void TestJivTableModel::removeRowsAndClearDeleteTheItems()
{
    Table t;
    t.model->insertColumns(0, 2);
    for (int i = 0; i < 4; ++i)
        t.model->insertRow(row({QString::number(i), QStringLiteral("x")}));
    QVERIFY(t.model->removeRows(0, 2));
    // Four rows of two items make 8; removing two rows deletes 4 of them.
    QCOMPARE(alive, 4);
    QCOMPARE(t.model->data(t.model->index(0, 0)).toString(), QStringLiteral("2"));
    // Five rows from row 1 on do not exist in a table of two. The request is refused as a whole,
    // and not cut down to the one row that does.
    QVERIFY(!t.model->removeRows(1, 5));
    QCOMPARE(t.model->rowCount(), 2);
    t.model->clear();
    QCOMPARE(t.model->rowCount(), 0);
    QCOMPARE(alive, 0);
    // Columns and headers stay for the next product.
    QCOMPARE(t.model->columnCount(), 2);
}

QTEST_MAIN(TestJivTableModel)
#include "tst_jivtablemodel.moc"
