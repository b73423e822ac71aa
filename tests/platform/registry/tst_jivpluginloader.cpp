// The plug-in loader with the plug-ins the project builds for it: loaded by name, its
// classes known and creatable while it is loaded, and gone once it is unloaded.

#include "platform/core/jivapplicationpath.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"
#include "tests/platform/registry/plugins/jivtestpluginapi.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <memory>

// Loads real shared libraries through JivPluginLoader and follows their registrations from
// appearance to removal. A loaded plug-in shows up in the loader's list, the class registry, the
// serialization factory and the serializers, and unloading must clear all of them. These are
// process-wide, so each test that loads something unloads it again, and later tests count on an
// empty list. Objects made by a plug-in have to be gone before it is unloaded.
class TestJivPluginLoader : public QObject
{
    Q_OBJECT

private slots:
    void searchOrder();
    void loadUseUnload();
    void loadByFileName();
    void failures_data();
    void failures();
};

void TestJivPluginLoader::searchOrder()
{
    const QString base = Jiv::applicationBasePath();
    const QStringList files = JivPluginLoader::candidateFiles(QStringLiteral("tarnbase"));
    // A bare name expands to several files, those in the plug-in folder before the one beside the
    // executable. A full path, as in the last check, is its own single candidate.
    QCOMPARE(files.size(), 4);
    QCOMPARE(files[0], base + QStringLiteral("/plugins/tarnbase"));
    QCOMPARE(files[1], base + QStringLiteral("/plugins/libtarnbase.so"));
    QCOMPARE(files[3], QCoreApplication::applicationDirPath() + QStringLiteral("/libtarnbase.so"));
    QCOMPARE(JivPluginLoader::candidateFiles(QStringLiteral("/x/liby.so")), QStringList{QStringLiteral("/x/liby.so")});
}

void TestJivPluginLoader::loadUseUnload()
{
    // Shows that the class is unknown beforehand, so what is found after the load can only come
    // from the plug-in.
    QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>("JivTestPluginObject"));
    QVERIFY(!JivKeel::createResource<JivTestPluginApi>("JivTestPluginObject"));

    const JivPlugin plugin = JivPluginLoader::load(QStringLiteral("jivtestplugin"));
    QCOMPARE(plugin.name, QStringLiteral("JivTestPlugin"));
    QCOMPARE(plugin.version, QStringLiteral("1.2.3"));
    // requestedName keeps what the caller passed, while name is what the plug-in reports about
    // itself. They differ in case here.
    QCOMPARE(plugin.requestedName, QStringLiteral("jivtestplugin"));
    QVERIFY(plugin.fileName.endsWith(QLatin1String("/plugins/libjivtestplugin.so")));

    // Loading again, by either name, finds it: nothing is initialised twice.
    QCOMPARE(JivPluginLoader::load(QStringLiteral("jivtestplugin")).fileName, plugin.fileName);
    // The first load used the file's name; this one uses the plug-in's own name and must reach the
    // same entry.
    QCOMPARE(JivPluginLoader::load(QStringLiteral("JivTestPlugin")).fileName, plugin.fileName);
    QCOMPARE(JivPluginLoader::loadedPlugins().size(), 1);

    // Its registrations: the plug-in entry, the class, its factory and serializers.
    QCOMPARE(QByteArray(JivClassRegistry::find("JivTestPlugin")->module()), QByteArray("plugins"));
    // The plug-in's own entry belongs to the module "plugins", whereas its classes are listed
    // under the plug-in's name.
    QCOMPARE(JivClassRegistry::classNames("JivTestPlugin"), QList<QByteArray>{"JivTestPluginObject"});
    // Created by name in this module, converted to the interface it knows.
    std::unique_ptr<JivTestPluginApi> object(JivKeel::createResource<JivTestPluginApi>("JivTestPluginObject"));
    QVERIFY(object);
    QCOMPARE(object->answer(), 42);
    // The object is a QObject in C++, but the registry names only JivTestPluginApi as its
    // superclass, and the registry decides.
    QVERIFY(!JivKeel::createResource<QObject>("JivTestPluginObject"));   // not registered as one

    // Through an archive by its class name.
    object->setAnswer(7);
    QByteArray bytes;
    {
        JivGenericOutputArchive out(&bytes);
        JivOutputArchive<>::saveTrackedPointer<JivTestPluginApi>(out, object.get());
    }
    {
        JivGenericInputArchive in(bytes);
        JivTestPluginApi* read = nullptr;
        JivInputArchive<>::loadTrackedPointer(in, read);
        // Takes ownership before the checks, because a failing QVERIFY returns at once. The object
        // also dies with this block, well ahead of the unload.
        std::unique_ptr<JivTestPluginApi> owner(read);
        QVERIFY(read);
        // 7 was set before saving; a newly made object would answer 42, so the value must have
        // come from the archive.
        QCOMPARE(read->answer(), 7);
    }
    // Must come before the unload: the object's virtual functions and destructor are code in the
    // library, and deleting it later would jump into unmapped memory.
    object.reset();

    QVERIFY(JivPluginLoader::unload(QStringLiteral("JivTestPlugin")));
    QVERIFY(JivPluginLoader::loadedPlugins().isEmpty());
    QVERIFY(!JivClassRegistry::find("JivTestPlugin"));
    QVERIFY(!JivClassRegistry::find("JivTestPluginObject"));
    QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>("JivTestPluginObject"));
    QVERIFY(!JivSerializer<JivGenericInputArchive>::find("JivTestPluginObject"));
    QVERIFY(!JivSerializer<JivGenericOutputArchive>::find("JivTestPluginObject"));
    QVERIFY(!JivKeel::createResource<JivTestPluginApi>("JivTestPluginObject"));
    // The archive names a class no loaded plug-in registers now.
    JivGenericInputArchive in(bytes);
    JivTestPluginApi* read = nullptr;
    try {
        JivInputArchive<>::loadTrackedPointer(in, read);
        QFAIL("no exception");
    } catch (const JivSerializationException& e) {
        // The exception's message is just the class name that could not be resolved.
        QCOMPARE(e.code(), 2);
        QCOMPARE(e.message(), QStringLiteral("JivTestPluginObject"));
    }
    // A second unload finds nothing and reports it by returning false.
    QVERIFY(!JivPluginLoader::unload(QStringLiteral("JivTestPlugin")));
}

void TestJivPluginLoader::loadByFileName()
{
    const QString file = Jiv::applicationBasePath() + QStringLiteral("/plugins/libjivtestplugin.so");
    const JivPlugin plugin = JivPluginLoader::load(file);
    QCOMPARE(plugin.name, QStringLiteral("JivTestPlugin"));
    // Loading works again after the earlier unload. 0 shows that the derivation is registered, and
    // the -1 below that unloadAll removed it.
    QCOMPARE(JivKeel::pointerOffset("JivTestPluginApi", "JivTestPluginObject"), 0);
    JivPluginLoader::unloadAll();
    QVERIFY(JivPluginLoader::loadedPlugins().isEmpty());
    QCOMPARE(JivKeel::pointerOffset("JivTestPluginApi", "JivTestPluginObject"), -1);
}

void TestJivPluginLoader::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reasonPart");
    QTest::newRow("no such plug-in") << QStringLiteral("jivnosuchplugin") << QStringLiteral("libjivnosuchplugin.so");
    // An empty name still goes through the name pattern, "lib" plus name plus ".so", which leaves
    // "lib.so" in the reason.
    QTest::newRow("empty name") << QString() << QStringLiteral("lib.so");
    // This library can be opened, so the failure comes later, when the named entry point is looked
    // up.
    QTest::newRow("no entry points") << QStringLiteral("jivtestnoentry") << QStringLiteral("jiv_get_plugin_name");
    // A file that exists but holds source text, so that opening it as a library fails rather than
    // finding it.
    QTest::newRow("not a library") << QFINDTESTDATA("tst_jivpluginloader.cpp") << QStringLiteral("tst_jivpluginloader.cpp");
}

void TestJivPluginLoader::failures()
{
    QFETCH(QString, name);
    QFETCH(QString, reasonPart);
    try {
        JivPluginLoader::load(name);
        QFAIL("no exception");
    } catch (const JivLoadException& e) {
        // The name appears as it was requested; for the empty name the message starts with Cannot
        // load plug-in "": and the reason follows.
        QVERIFY2(e.message().startsWith(QStringLiteral("Cannot load plug-in \"%1\": ").arg(name)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reasonPart), qPrintable(e.message()));
    }
    // Holds only because the tests before this one unloaded what they had loaded.
    QVERIFY(JivPluginLoader::loadedPlugins().isEmpty());
    // A library without entry points is unloaded again, with its registrations.
    QVERIFY(!JivClassRegistry::find("JivTestNoEntryClass"));
}

QTEST_GUILESS_MAIN(TestJivPluginLoader)
#include "tst_jivpluginloader.moc"
