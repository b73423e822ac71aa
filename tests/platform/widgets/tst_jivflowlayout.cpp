// The flow layout: rows that wrap at the widget's width, the meaning of its spacing
// arguments, hidden and deleted widgets, move() and height-for-width.
#include "platform/widgets/jivflowlayout.h"
#include <QTest>
#include <QWidget>

namespace {

// Lays out plain tiles of fixed size and compares where they land with positions worked out by
// hand. The tiles are children of the test's frame, which also deletes them. Tests call
// setGeometry() on the layout themselves, so the positions are ready at once, without waiting for
// the event loop. The rows of the _data slots feed the slots of the same name, once per row.
QWidget* tile(QWidget* parent, int width = 40, int height = 30)
{
    auto* w = new QWidget(parent);
    w->setFixedSize(width, height);
    return w;
}

// Gives top-left corners in the parent's coordinates, in the order of the list passed in and not
// in layout order.
QList<QPoint> positions(const QList<QWidget*>& widgets)
{
    QList<QPoint> out;
    for (QWidget* w : widgets)
        out.append(w->pos());
    return out;
}

} // namespace

class TestJivFlowLayout : public QObject
{
    Q_OBJECT

private slots:
    void spacingArguments_data();
    void spacingArguments();
    void rowsWrapAtTheWidth();
    void hiddenWidgetsTakeNoPlaceAndDeletedOnesLeave();
    void moveShiftsTheItemsBetween_data();
    void moveShiftsTheItemsBetween();
};

void TestJivFlowLayout::spacingArguments_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("hSpacing");
    QTest::addColumn<int>("vSpacing");
    QTest::addColumn<int>("setSpacing"); // -1: not called
    QTest::addColumn<int>("pitch");      // tile width plus horizontal spacing
    QTest::addColumn<int>("left");
    // The defect list: no margin, a 5 pixel pitch its column arithmetic relies on.
    QTest::newRow("0, 0, 0") << 0 << 0 << 0 << -1 << 45 << 0;
    // The pages: defaults, then spacing and margins 0.
    QTest::newRow("-1, then spacing 0") << -1 << -1 << -1 << 0 << 40 << 0;
    // The pitch is 40 + 7 = 47 and the first tile starts at the margin, 3. The vertical 9 has no
    // effect on the result, as both tiles share a row.
    QTest::newRow("explicit") << 3 << 7 << 9 << -1 << 47 << 3;
}

void TestJivFlowLayout::spacingArguments()
{
    QFETCH(int, margin);
    QFETCH(int, hSpacing);
    QFETCH(int, vSpacing);
    QFETCH(int, setSpacing);
    QFETCH(int, pitch);
    QFETCH(int, left);
    QWidget frame;
    // Built without a parent so that margins and spacing can be changed before the frame takes the
    // layout over in setLayout().
    auto* layout = new JivFlowLayout(nullptr, margin, hSpacing, vSpacing);
    if (setSpacing >= 0) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(setSpacing);
    }
    frame.setLayout(layout);
    QWidget* a = tile(&frame);
    QWidget* b = tile(&frame);
    layout->addWidget(a);
    layout->addWidget(b);
    // 500 is wide enough for both tiles in every data row; if b wrapped, its distance from a would
    // be 0 and not the pitch.
    layout->setGeometry(QRect(0, 0, 500, 200));
    QCOMPARE(a->x(), left);
    QCOMPARE(b->x() - a->x(), pitch);
}

void TestJivFlowLayout::rowsWrapAtTheWidth()
{
    QWidget frame;
    auto* layout = new JivFlowLayout(&frame, 0, 10, 5);
    QList<QWidget*> tiles;
    for (int i = 0; i < 5; ++i) {
        tiles.append(tile(&frame));
        layout->addWidget(tiles.last());
    }
    // 40 + 10 + 40 + 10 + 40 = 140: three per row, a fourth would need 190.
    layout->setGeometry(QRect(0, 0, 150, 500));
    // The second row starts at 30 + 5 = 35, tile height plus vertical spacing.
    QCOMPARE(positions(tiles), (QList<QPoint>{{0, 0}, {50, 0}, {100, 0}, {0, 35}, {50, 35}}));
    QVERIFY(layout->hasHeightForWidth());
    // Two rows make 30 + 5 + 30 = 65. At 140 three tiles fit exactly, since no spacing is counted
    // after the last one. At 139 only two fit, giving three rows: 3 * 30 + 2 * 5 = 100. At 1000
    // all five need 240 and share one row.
    QCOMPARE(layout->heightForWidth(150), 65);
    QCOMPARE(layout->heightForWidth(140), 65);
    QCOMPARE(layout->heightForWidth(139), 100);
    QCOMPARE(layout->heightForWidth(1000), 30);
    // A tile wider than the layout still gets a row of its own.
    QCOMPARE(layout->heightForWidth(10), 5 * 30 + 4 * 5);
}

void TestJivFlowLayout::hiddenWidgetsTakeNoPlaceAndDeletedOnesLeave()
{
    QWidget frame;
    auto* layout = new JivFlowLayout(&frame, 0, 10, 5);
    QWidget* a = tile(&frame);
    QWidget* b = tile(&frame);
    QWidget* c = tile(&frame);
    for (QWidget* w : {a, b, c})
        layout->addWidget(w);
    frame.resize(500, 100);
    frame.show();
    b->hide();
    layout->setGeometry(QRect(0, 0, 500, 100));
    // The hidden b takes neither width nor spacing, so c stands at 40 + 10 = 50 and not at 100.
    QCOMPARE(c->x(), 50);
    delete a;
    // Deleting a removes its item, while the hidden b keeps its own: two are left, and c has index
    // 1.
    QCOMPARE(layout->count(), 2);
    layout->setGeometry(QRect(0, 0, 500, 100));
    QCOMPARE(c->x(), 0);
    QCOMPARE(layout->itemAt(1)->widget(), c);
}

void TestJivFlowLayout::moveShiftsTheItemsBetween_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    // The item is taken out and put back at the target index, and those between move up by one
    // place: d goes to 0, and a, b, c follow.
    QTest::newRow("last to front") << 3 << 0 << "dabc";
    QTest::newRow("front to last") << 0 << 3 << "bcda";
    QTest::newRow("one forward") << 1 << 2 << "acbd";
    // With four items the last valid index is 3, so a target of 4 must leave the order as it was.
    QTest::newRow("out of range") << 1 << 4 << "abcd";
    QTest::newRow("negative") << -1 << 0 << "abcd";
}

void TestJivFlowLayout::moveShiftsTheItemsBetween()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    QWidget frame;
    auto* layout = new JivFlowLayout(&frame);
    for (const QChar name : QStringLiteral("abcd")) {
        QWidget* w = tile(&frame);
        // The name travels with the widget, so reading the names back in index order spells out
        // the new order.
        w->setObjectName(name);
        layout->addWidget(w);
    }
    layout->move(from, to);
    QString got;
    for (int i = 0; i < layout->count(); ++i)
        got += layout->itemAt(i)->widget()->objectName();
    QCOMPARE(got, order);
    // The order is also the order on the screen.
    layout->setGeometry(QRect(0, 0, 1000, 100));
    // Comparing x works only within one row; a width of 1000 leaves ample room for the four tiles.
    QVERIFY(layout->itemAt(0)->widget()->x() < layout->itemAt(1)->widget()->x());
}

QTEST_MAIN(TestJivFlowLayout)
#include "tst_jivflowlayout.moc"
