// The class registry: derivation by name, and creation by name limited to what the
// registry and the factory both say.

#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/serialization/jivserializationfactory.h"

#include <QTest>
#include <memory>

// Exercises lookup and creation of classes by name against registrations made by static objects
// before main runs. Each JivClassInfoRegisterer links a class name to a superclass name and an
// offset, and each factory template makes an object for a name; some names deliberately have only
// one of the two, or two that disagree. pointerOffset follows the superclass links, while
// createResource needs the link, the factory and a fitting object. The registrations are shared by
// all tests, and the last test removes one for the rest of the run.
class TestResource : public QObject
{
    Q_OBJECT
};

class TestSpecialResource : public TestResource
{
    Q_OBJECT
};

// Shares only QObject with TestResource, so an instance can never pass for one. It has no registry
// entry of its own.
class TestUnrelated : public QObject
{
    Q_OBJECT
};

static JivSerializationFactory::Template<TestResource, JivSerialization::Void> resourceFactory("TestResource");
// The arguments are module, class, superclass and the offset of this one step. QObject appears
// only as a superclass name here, which is enough to end a chain.
static JivClassInfoRegisterer resourceInfo("TestModule", "TestResource", "QObject", 0);
static JivSerializationFactory::Template<TestSpecialResource, JivSerialization::Void> specialFactory("TestSpecialResource");
static JivClassInfoRegisterer specialInfo("TestModule", "TestSpecialResource", "TestResource", 0);
// Registered, but without a factory.
static JivClassInfoRegisterer abstractInfo("TestModule", "TestAbstractResource", "TestResource", 0);
// A factory without a registry entry.
static JivSerializationFactory::Template<TestResource, JivSerialization::Void> unlistedFactory("TestUnlisted");
// A registry entry that claims more than its factory makes.
static JivSerializationFactory::Template<TestUnrelated, JivSerialization::Void> liarFactory("TestLiar");
// The registry says TestLiar is a TestResource, but its factory makes a TestUnrelated, so only a
// look at the finished object reveals the mismatch.
static JivClassInfoRegisterer liarInfo("TestModule", "TestLiar", "TestResource", 0);
// Offsets add up along the chain.
static JivClassInfoRegisterer offsetA("TestModule", "TestOffsetA", "TestOffsetB", 8);
static JivClassInfoRegisterer offsetB("TestModule", "TestOffsetB", "TestOffsetC", 16);
// A cycle of registrations must not hang a lookup.
static JivClassInfoRegisterer cycleA("TestModule", "TestCycleA", "TestCycleB", 0);
// With cycleA this gives TestCycleA, TestCycleB, TestCycleA and so on, a chain that never reaches
// a root.
static JivClassInfoRegisterer cycleB("TestModule", "TestCycleB", "TestCycleA", 0);

class TestJivClassRegistry : public QObject
{
    Q_OBJECT

private slots:
    void pointerOffset_data();
    void pointerOffset();
    void createResource();
    void registryNames();
    // Stays last: Qt Test runs the slots in the order of declaration, and this one leaves
    // TestSpecialResource unregistered, which the tests above still need.
    void laterRegistrationWins();
};

void TestJivClassRegistry::pointerOffset_data()
{
    QTest::addColumn<QByteArray>("superClass");
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<int>("offset");
    QTest::newRow("direct") << QByteArray("TestResource") << QByteArray("TestSpecialResource") << 0;
    QTest::newRow("transitive") << QByteArray("QObject") << QByteArray("TestSpecialResource") << 0;
    QTest::newRow("the class itself") << QByteArray("TestResource") << QByteArray("TestResource") << 0;
    // -1 stands for "not derived"; it must stay distinct from 0, which is a valid offset and means
    // derived without a shift.
    QTest::newRow("not derived") << QByteArray("TestSpecialResource") << QByteArray("TestResource") << -1;
    // TestUnlisted has a factory, but derivation is answered from the registry alone.
    QTest::newRow("unregistered class") << QByteArray("QObject") << QByteArray("TestUnlisted") << -1;
    QTest::newRow("case differs") << QByteArray("testresource") << QByteArray("TestSpecialResource") << -1;
    // TestOffsetA to TestOffsetB adds 8 and TestOffsetB to TestOffsetC adds 16, giving 24.
    // TestOffsetC itself is not registered.
    QTest::newRow("offsets add up") << QByteArray("TestOffsetC") << QByteArray("TestOffsetA") << 24;
    QTest::newRow("one step of offset") << QByteArray("TestOffsetB") << QByteArray("TestOffsetA") << 8;
    QTest::newRow("cycle") << QByteArray("QObject") << QByteArray("TestCycleA") << -1;
    // TestCycleB is the direct superclass of TestCycleA, so the match comes after one step, before
    // the cycle matters.
    QTest::newRow("within a cycle") << QByteArray("TestCycleB") << QByteArray("TestCycleA") << 0;
}

void TestJivClassRegistry::pointerOffset()
{
    QFETCH(QByteArray, superClass);
    QFETCH(QByteArray, className);
    QFETCH(int, offset);
    QCOMPARE(JivKeel::pointerOffset(superClass.constData(), className.constData()), offset);
}

void TestJivClassRegistry::createResource()
{
    std::unique_ptr<TestResource> special(JivKeel::createResource<TestResource>("TestSpecialResource"));
    QVERIFY(qobject_cast<TestSpecialResource*>(special.get()));
    std::unique_ptr<QObject> asObject(JivKeel::createResource<QObject>(QStringLiteral("TestResource")));
    QVERIFY(qobject_cast<TestResource*>(asObject.get()));
    // Null, never an exception, when the registry or the factory says no.
    QVERIFY(!JivKeel::createResource<TestSpecialResource>("TestResource"));
    // The derivation is registered, but there is no factory to make the object.
    QVERIFY(!JivKeel::createResource<TestResource>("TestAbstractResource"));
    QVERIFY(!JivKeel::createResource<TestResource>("TestUnlisted"));
    QVERIFY(!JivKeel::createResource<TestResource>("TestLiar"));
    QVERIFY(!JivKeel::createResource<TestResource>("NoSuchClass"));
    // The cast selects the const char* form, since createResource takes a QString as well.
    QVERIFY(!JivKeel::createResource<TestResource>(static_cast<const char*>(nullptr)));
}

void TestJivClassRegistry::registryNames()
{
    QCOMPARE(QByteArray(JivClassName<TestResource>::value()), QByteArray("TestResource"));
    QCOMPARE(QByteArray(JivClassName<QObject>::value()), QByteArray("QObject"));
    const QList<QByteArray> names = JivClassRegistry::classNames("TestModule");
    QVERIFY(names.contains("TestResource"));
    QVERIFY(names.contains("TestCycleB"));
    QVERIFY(!names.contains("TestUnlisted"));
    QVERIFY(std::is_sorted(names.begin(), names.end()));
}

void TestJivClassRegistry::laterRegistrationWins()
{
    {
        JivClassInfoRegisterer replacement("TestOther", "TestSpecialResource", "TestUnrelated", 0);
        // Compares addresses, so it is this very registration that is found and not one with equal
        // contents.
        QCOMPARE(JivClassRegistry::find("TestSpecialResource"), &replacement);
        // The chain now runs to TestUnrelated and ends there, so TestResource is no longer
        // reached.
        QCOMPARE(JivKeel::pointerOffset("TestResource", "TestSpecialResource"), -1);
    }
    // Its removal takes the name away; the earlier registration does not come back.
    QVERIFY(!JivClassRegistry::find("TestSpecialResource"));
    // specialFactory still exists; the missing registry entry alone prevents the creation.
    QVERIFY(!JivKeel::createResource<TestResource>("TestSpecialResource"));
}

QTEST_GUILESS_MAIN(TestJivClassRegistry)
#include "tst_jivclassregistry.moc"
