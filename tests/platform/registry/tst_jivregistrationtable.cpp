// The registration table: its rows make a class known by name until the teardown takes
// them back, and a class registered with its versioned property form is archived as the
// version words and its property list, read back from archives with and without words.
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/core/serialization/jivpropertyserialization.h"

#include <QObject>
#include <QTest>

// Registers a small QObject class through JivRegistrationTable and checks both the lifetime of the
// registrations and the bytes its serializers produce. The table's rows feed the class registry,
// the two serializers and the factory, and known() asks all four at once. The archive tests fetch
// the serializers by class name, so the table must stay alive while they run. They compare the
// output with a plain property list and read it back.
class TableObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int level READ level WRITE setLevel)
public:
    int level() const { return _level; }
    void setLevel(int level) { _level = level; }

private:
    // Starts at 0, so the 7 the tests expect after reading cannot be a default.
    int _level = 0;
};

namespace {
constexpr char className[] = "TestTableObject";

// True as soon as one of the four places knows the name, so a false result proves that none of
// them kept it.
bool known()
{
    return JivClassRegistry::find(className) || JivSerializer<JivGenericInputArchive>::find(className)
        || JivSerializer<JivGenericOutputArchive>::find(className)
        || JivSerializationFactory::factory<JivSerialization::Void>(className);
}
} // namespace

class TestJivRegistrationTable : public QObject
{
    Q_OBJECT
private slots:
    void rowsLiveUntilTheTeardown()
    {
        JivRegistrationTable table("TestTable");
        // The second round uses the same table again: teardown must leave it empty but ready for
        // new rows.
        for (int round = 0; round < 2; ++round) {
            table.addPropertyClass<TableObject>(className, "QObject", JivPropertyForm{1, "TestTable"});
            const JivClassInfoRegisterer* info = JivClassRegistry::find(className);
            QVERIFY(info);
            QCOMPARE(QByteArray(info->module()), QByteArray("TestTable"));
            QCOMPARE(QByteArray(info->superClassName()), QByteArray("QObject"));
            QVERIFY(JivSerializer<JivGenericInputArchive>::find(className));
            QVERIFY(JivSerializer<JivGenericOutputArchive>::find(className));
            std::unique_ptr<QObject> made(JivKeel::createResource<QObject>(className));
            // The cast checks the real type, since createResource returns it here as a plain
            // QObject.
            QVERIFY(qobject_cast<TableObject*>(made.get()));
            table.teardown();
            QCOMPARE(table.size(), 0);
            QVERIFY(!known());
        }
    }

    void destructionTakesTheRowsBack()
    {
        {
            JivRegistrationTable table("TestTable");
            table.addPropertyClass<TableObject>(className, "QObject", JivPropertyForm{1, "TestTable"});
            QVERIFY(known());
        }
        // No teardown was called; the table's destructor alone has to remove the rows.
        QVERIFY(!known());
    }

    void versionedForm_data()
    {
        QTest::addColumn<int>("words");
        QTest::newRow("no word") << 0;
        QTest::newRow("one word") << 1;
        QTest::newRow("two words") << 2;
    }

    void versionedForm()
    {
        QFETCH(int, words);
        JivRegistrationTable table("TestTable");
        table.addPropertyClass<TableObject>(className, "QObject", JivPropertyForm{words, "TestTable"});
        TableObject object;
        object.setLevel(7);
        QByteArray written;
        {
            JivGenericOutputArchive archive(&written);
            JivSerializer<JivGenericOutputArchive>::find(className)->serialize(archive, &object, 0);
        }
        QByteArray properties;
        {
            // The expected property part is written directly, without the registered serializer,
            // so it has no version words.
            JivGenericOutputArchive archive(&properties);
            JivSerialization::saveProperties(archive, &object, "TestTable");
        }
        // Each version word takes four zero bytes: with two words the output is 8 zero bytes and
        // then the properties, with none it is the properties alone.
        QCOMPARE(written, QByteArray(4 * words, '\0') + properties);

        TableObject read;
        JivGenericInputArchive archive(written);
        JivSerializer<JivGenericInputArchive>::find(className)->serialize(archive, &read, 0);
        QCOMPARE(read.level(), 7);

        // An archive of format version 0 has no version words in front of the properties.
        TableObject old;
        // The 0 is the archive's format version. With words at 2, a reader that skipped 8 bytes
        // here would lose the start of the property list.
        JivGenericInputArchive oldArchive(properties, 0);
        JivSerializer<JivGenericInputArchive>::find(className)->serialize(oldArchive, &old, 0);
        QCOMPARE(old.level(), 7);
    }
};

QTEST_GUILESS_MAIN(TestJivRegistrationTable)
#include "tst_jivregistrationtable.moc"
