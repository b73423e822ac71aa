// The data map: node order, sub-maps, merging, copy-on-write and the debug dump.

#include "core/tarndatamap.h"
#include "core/observation/tarnlocationobservation.h"

#include "platform/core/jivlog.h"

#include <QTest>
#include <optional>

namespace {

QList<int> roles(const TarnDataMap& map)
{
    QList<int> result;
    for (auto it = map.begin(); it != map.end(); ++it)
        result << it.role();
    return result;
}

// The map's contents as text, sub-maps in braces: "5=1 3=2.5 2005=-{1=4}".
QString contents(const TarnDataMap& map)
{
    QStringList parts;
    for (auto it = map.begin(); it != map.end(); ++it) {
        // The - stands for a node that exists only for its sub-map, which tells it apart from a
        // node with a value.
        QString part = QString::number(it.role()) + QLatin1Char('=')
                       + (it.value().isValid() ? map.dump(it.value()) : QStringLiteral("-"));
        if (it.map())
            part += QLatin1Char('{') + contents(*it.map()) + QLatin1Char('}');
        parts << part;
    }
    return parts.join(QLatin1Char(' '));
}

// Nodes follow the order of the list, as setData() appends a new role. A role given twice would
// keep its first place and take the later value.
TarnDataMap mapOf(std::initializer_list<std::pair<int, int>> values)
{
    TarnDataMap map;
    for (const auto& [role, value] : values)
        map.setData(role, JivVariant(value));
    return map;
}

} // namespace

class TestTarnDataMap : public QObject
{
    Q_OBJECT

private slots:
    void emptyMap();
    void orderIsKept();
    void subMapComesAndGoes();
    void subMapKeepsNodeWithValue();
    void invalidValueKeepsNodeWithSubMap();
    void merge_data();
    void merge();
    void mergeSharesSubMapsUntilWritten();
    void mergeWithItself();
    void entries();
    void copyOnWrite();
    void copyOfObservationIsIndependent();
    void growsBeyondInlineNodes();
    void valueFromItsOwnNodes_data();
    void valueFromItsOwnNodes();
    void reserveChangesNothingSeen();
    void dump();
};

void TestTarnDataMap::emptyMap()
{
    TarnDataMap map;
    QVERIFY(map.isEmpty());
    QVERIFY(!map.data(7).isValid());
    QVERIFY(!map.hasData(7));
    QVERIFY(!map.find(7));
    QVERIFY(!map.dataMap(7));
    QVERIFY(map.begin() == map.end());
    QVERIFY(map.begin(7) == map.end(7));
    // Writing an invalid value to a role that is not there must create neither a node nor, through
    // setData2(), an empty sub-map.
    map.setData(7, JivVariant());
    QVERIFY(map.isEmpty());
    map.setData2(7, 1, JivVariant());
    QVERIFY(map.isEmpty());
}

void TestTarnDataMap::orderIsKept()
{
    TarnDataMap map = mapOf({{5, 1}, {3, 2}, {7, 3}});
    QCOMPARE(roles(map), QList<int>({5, 3, 7}));
    // Overwriting role 3 keeps it in second place; it would move to the end only if it were
    // removed and set again.
    map.setData(3, JivVariant(9));
    QCOMPARE(contents(map), QStringLiteral("5=1 3=9 7=3"));
    map.setData(3, JivVariant());
    QCOMPARE(roles(map), QList<int>({5, 7}));
    map.setData(5, JivVariant());
    map.setData(7, JivVariant());
    QVERIFY(map.isEmpty());
    QCOMPARE(map.count(), 0);
}

void TestTarnDataMap::subMapComesAndGoes()
{
    TarnDataMap map;
    map.setData2(2005, 1, JivVariant(4));
    QCOMPARE(map.count(), 1);
    // The node exists, as the count of 1 shows, but data() and hasData() look at its value only.
    QVERIFY(!map.data(2005).isValid());
    QVERIFY(!map.hasData(2005));
    QCOMPARE(map.data2(2005, 1).value<int>(), 4);
    QVERIFY(map.dataMap(2005));
    QVERIFY(map.begin(2005) != map.end(2005));
    // Clearing the last entry removes the sub-map, and the node has no value to stay for, so the
    // map is empty again.
    map.setData2(2005, 1, JivVariant());
    QVERIFY(map.isEmpty());
}

void TestTarnDataMap::subMapKeepsNodeWithValue()
{
    TarnDataMap map;
    map.setData(2005, JivVariant(10));
    map.setData2(2005, 1, JivVariant(4));
    map.setData2(2005, 1, JivVariant());
    QCOMPARE(contents(map), QStringLiteral("2005=10"));
    QVERIFY(!map.dataMap(2005));
}

void TestTarnDataMap::invalidValueKeepsNodeWithSubMap()
{
    TarnDataMap map;
    map.setData(1, JivVariant(1));
    map.setData(2005, JivVariant(10));
    map.setData2(2005, 3, JivVariant(4));
    // Only the value is cleared. A node goes when it has neither a value nor a sub-map, so 2005
    // keeps its place.
    map.setData(2005, JivVariant());
    QCOMPARE(contents(map), QStringLiteral("1=1 2005=-{3=4}"));
    QVERIFY(map.dataMap(2005));
}

void TestTarnDataMap::merge_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caseNumber");
    // Role 2 takes the incoming 20 in its old place, 3 is left alone, and 1, which is new to the
    // target, goes to the end.
    QTest::newRow("values") << QStringLiteral("2=20 3=30 1=10") << 0;
    // Entry 1 is overwritten with 9, 2 is kept and 3 is appended; the sub-map is not replaced as a
    // whole.
    QTest::newRow("sub-maps merge value by value") << QStringLiteral("2005=-{1=9 2=2 3=3}") << 1;
}

void TestTarnDataMap::merge()
{
    QFETCH(QString, result);
    QFETCH(int, caseNumber);
    TarnDataMap target, other;
    switch (caseNumber) {
    case 0:
        target = mapOf({{2, 0}, {3, 30}});
        other = mapOf({{1, 10}, {2, 20}});
        break;
    default:
        target.setData2(2005, 1, JivVariant(1));
        target.setData2(2005, 2, JivVariant(2));
        other.setData2(2005, 1, JivVariant(9));
        other.setData2(2005, 3, JivVariant(3));
        break;
    }
    const QString otherBefore = contents(other);
    target.merge(other);
    QCOMPARE(contents(target), result);
    QCOMPARE(contents(other), otherBefore);
}

void TestTarnDataMap::mergeSharesSubMapsUntilWritten()
{
    TarnDataMap other;
    other.setData2(2005, 7, JivVariant(3));
    TarnDataMap target;
    // The target has no role 2005 yet, so it takes the other map's sub-map without cloning it. The
    // two writes below check that either side detaches before it changes.
    target.merge(other);
    QVERIFY(target.dataMap(2005)->isSharedWith(*other.dataMap(2005)));
    target.setData2(2005, 7, JivVariant(4));
    QCOMPARE(other.data2(2005, 7).value<int>(), 3);
    other.setData2(2005, 8, JivVariant(5));
    QVERIFY(!target.data2(2005, 8).isValid());
}

void TestTarnDataMap::mergeWithItself()
{
    TarnDataMap map = mapOf({{1, 1}});
    map.setData2(2005, 1, JivVariant(2));
    // Source and target are the same object, so merge() must not be disturbed by its own writes
    // while it reads.
    map.merge(map);
    QCOMPARE(contents(map), QStringLiteral("1=1 2005=-{1=2}"));
    map.merge(*map.dataMap(2005)); // the map's own sub-map: merged from a snapshot
    // Entry 1=2 of the sub-map overwrites role 1 of the outer map, and the sub-map itself stays as
    // it was.
    QCOMPARE(contents(map), QStringLiteral("1=2 2005=-{1=2}"));
}

void TestTarnDataMap::entries()
{
    TarnDataMap map = mapOf({{1, 5}});
    map.setData2(2005, 3, JivVariant(7));
    QCOMPARE((*map[1]).value<int>(), 5);
    QCOMPARE(map[1]->value<int>(), 5);
    QCOMPARE((*map[2005][3]).value<int>(), 7);
    // Role 1 has a value but no sub-map, so the second step gives a null entry, and dereferencing
    // that gives an invalid value.
    QVERIFY(map[1][3].isNull());
    QVERIFY(!(*map[1][3]).isValid());
    QVERIFY(map[9].isNull());
    QVERIFY(!map[9].operator->());
    QVERIFY(map[9][1].isNull());
}

void TestTarnDataMap::copyOnWrite()
{
    TarnDataMap first = mapOf({{1, 1}});
    first.setData2(2005, 1, JivVariant(1));
    TarnDataMap second = first;
    QVERIFY(second.isSharedWith(first));
    // Getters never detach.
    second.data(1);
    second.find(2005);
    second.begin();
    QVERIFY(second.isSharedWith(first));
    // Every setter does, also when nothing changes.
    second.setData(1, JivVariant(1));
    QVERIFY(!second.isSharedWith(first));
    // Detaching the outer record is not enough: the sub-map must be separated too, or first would
    // read 2 here.
    second.setData2(2005, 1, JivVariant(2));
    QCOMPARE(first.data2(2005, 1).value<int>(), 1);
    TarnDataMap third = first;
    third.clear();
    QVERIFY(third.isEmpty());
    QCOMPARE(first.count(), 2);
    first = first; // self-assignment keeps the record
    QCOMPARE(first.count(), 2);
}

void TestTarnDataMap::copyOfObservationIsIndependent()
{
    TarnLocationObservation observation(3, 4, 5, 6);
    observation.setData(1, JivVariant(2));
    // Copies only the TarnDataMap part of the observation; the write below must then go to a
    // record of the copy's own.
    TarnDataMap copy = observation;
    copy.setData(1, JivVariant(3));
    QCOMPARE(observation.data(1).value<int>(), 2);
    // The detached record is still a location record: the observation's fields were cloned.
    QCOMPARE(observation.x(), 3);
}

void TestTarnDataMap::growsBeyondInlineNodes()
{
    TarnDataMap map;
    for (int role = 0; role < 40; ++role) {
        map.setData(role, JivVariant(role));
        map.setData2(role, role, JivVariant(role * 2));
    }
    QCOMPARE(map.count(), 40);
    for (int role = 0; role < 40; ++role)
        QCOMPARE(map.data2(role, role).value<int>(), role * 2);
    // The even roles lose their sub-maps but keep their nodes through their values. Role 0 then
    // loses its value as well, so 39 nodes are left and the first is role 1.
    for (int role = 0; role < 40; role += 2)
        map.setData2(role, role, JivVariant());
    map.setData(0, JivVariant());
    QCOMPARE(map.count(), 39);
    QCOMPARE(map.begin().role(), 1);
}

// A value read from the map's own nodes while its block is full (the append moves the
// block) or while its record is shared (the detach leaves the old record to the copy).
void TestTarnDataMap::valueFromItsOwnNodes_data()
{
    QTest::addColumn<int>("nodes");
    QTest::addColumn<bool>("shared");
    for (int nodes : {1, 7, 8, 16}) {
        QTest::addRow("%d nodes", nodes) << nodes << false;
        QTest::addRow("%d nodes, shared", nodes) << nodes << true;
    }
}

void TestTarnDataMap::valueFromItsOwnNodes()
{
    QFETCH(int, nodes);
    QFETCH(bool, shared);
    TarnDataMap map;
    for (int role = 0; role < nodes; ++role)
        map.setData(role, JivVariant(QString::number(role * 10)));
    std::optional<TarnDataMap> copy;
    if (shared)
        copy = map;
    // The argument refers to a value inside the map that is being changed, so it must survive the
    // nodes being moved or detached. With one node both writes read role 0 and expect "0"; with 8
    // nodes the second reads role 7 and expects "70".
    map.setData(100, map.begin().value());
    map.setData(101, map.find(nodes - 1)->value);
    QCOMPARE(map.count(), nodes + 2);
    QCOMPARE(map.data(100).value<QString>(), QStringLiteral("0"));
    QCOMPARE(map.data(101).value<QString>(), QString::number((nodes - 1) * 10));
    // An existing node given another's value, and a node given its own.
    map.setData(0, map.find(100)->value);
    // Source and target are the same value here, so clearing the node before copying would lose
    // it.
    map.setData(100, map.find(100)->value);
    QCOMPARE(map.data(0).value<QString>(), QStringLiteral("0"));
    QCOMPARE(map.data(100).value<QString>(), QStringLiteral("0"));
    if (shared)
        QCOMPARE(copy->count(), nodes);
}

void TestTarnDataMap::reserveChangesNothingSeen()
{
    TarnDataMap empty;
    empty.reserve(12);
    QVERIFY(empty.isEmpty());
    QCOMPARE(empty.count(), 0);
    QCOMPARE(empty.begin(), empty.end());

    TarnDataMap map = mapOf({{3, 1}, {1, 2}});
    map.setData2(2005, 1, JivVariant(4));
    const TarnDataMap before = map;
    map.reserve(20);
    // Reserving detaches like a setter, although the visible contents stay equal.
    QVERIFY(!map.isSharedWith(before));
    QCOMPARE(contents(map), contents(before));
    map.reserve(1); // never shrinks below what it holds
    // Twenty more roles join the three already there, which makes 23 and goes past the 20
    // reserved, so the map must still be able to grow.
    for (int role = 10; role < 30; ++role)
        map.setData(role, JivVariant(role));
    QCOMPARE(map.count(), 23);
    QCOMPARE(contents(before), QStringLiteral("3=1 1=2 2005=-{1=4}"));
    QCOMPARE(map.data2(2005, 1).value<int>(), 4);
}

void TestTarnDataMap::dump()
{
    TarnDataMap map;
    map.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {4})));
    map.setData(1002, JivVariant(2.5));
    map.setData2(Tarn::DefectCountRole, 7, JivVariant(3));
    map.setData(50000, JivVariant(true));
    QCOMPARE(map.dump(JivVariant()), QStringLiteral("0xffffffff"));
    // As a double the sum is 0.30000000000000004; the dump prints it rounded.
    QCOMPARE(map.dump(JivVariant(0.1 + 0.2)), QStringLiteral("0.3"));

    Jiv::LogCapture capture;
    map.dump(0);
    TarnDataMap().dump(1);
    QStringList lines;
    for (const Jiv::LogRecord& record : capture.records()) {
        QCOMPARE(record.module, QByteArray("TarnCore"));
        QCOMPARE(record.level, QtDebugMsg);
        lines << record.text;
    }
    // The role with only a sub-map prints the same 0xffffffff as an invalid value, and its entry
    // is indented by two spaces. Role 50000 appears as a bare number. Level 1 in the dump of the
    // empty map gives the same two-space indent.
    QCOMPARE(lines, QStringList({"classification: 0x42", "defect diameter: 2.5", "total defect count: 0xffffffff",
                                 "  7: 3", "50000: true", "  (null)"}));
}

QTEST_GUILESS_MAIN(TestTarnDataMap)
#include "tst_tarndatamap.moc"
