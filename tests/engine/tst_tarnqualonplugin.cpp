// The engine library loaded by name as a host loads it, linking none of its code: its
// entry points, the class registry entry that makes "TarnQualonEngine" a creatable
// JivEngine, the two factories, what creation gives with and without the plug-ins that
// register its operations, and all of it gone once the library is unloaded.
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

#include "tests/support/pluginentrypoint.h"

#include <QTest>
#include <memory>

namespace {

QString pluginFile(const char* name)
{
    return qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/lib%1.so").arg(QLatin1String(name));
}

} // namespace

class TestTarnQualonPlugin : public QObject
{
    Q_OBJECT

private slots:
    void loadedByName();
    void withoutItsOperationsNoEngineIsMade();
    void createdByClassName();
    void unloadingTakesTheRegistrationsAway();
};

void TestTarnQualonPlugin::loadedByName()
{
    QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>("TarnQualonEngine"));
    const JivPlugin plugin = JivEngine::loadPlugin(pluginFile("qualon"));
    QCOMPARE(plugin.name, QStringLiteral("TarnQualonPlugin"));
    QCOMPARE(plugin.version, QStringLiteral("2.0.0-beta-3"));

    PluginEntryPoint name = pluginEntryPoint(plugin.fileName, "jiv_get_plugin_name");
    PluginEntryPoint version = pluginEntryPoint(plugin.fileName, "jiv_get_plugin_version");
    QVERIFY(name && version);
    QCOMPARE(name(), name());
    QCOMPARE(version(), version());
    QCOMPARE(QByteArray(name()), QByteArray("TarnQualonPlugin"));
    QCOMPARE(QByteArray(version()), QByteArray("2.0.0-beta-3"));

    const JivClassInfoRegisterer* engine = JivClassRegistry::find("TarnQualonEngine");
    QVERIFY(engine);
    QCOMPARE(JivKeel::pointerOffset("JivEngine", "TarnQualonEngine") >= 0, true);
    QVERIFY(JivClassRegistry::find("TarnQualonPlugin"));
    QCOMPARE(JivClassRegistry::classNames("TarnQualonPlugin"), QList<QByteArray>{"TarnQualonEngine"});
    QVERIFY(JivSerializationFactory::factory<JivSerialization::Void>("TarnQualonEngine"));
    QVERIFY(JivSerializationFactory::factory<JivGenericInputArchive>("TarnQualonEngine"));
    QVERIFY(JivSerializer<JivGenericInputArchive>::find("TarnQualonEngine"));
    QVERIFY(JivSerializer<JivGenericOutputArchive>::find("TarnQualonEngine"));

    // Loading it again finds it loaded.
    QCOMPARE(JivEngine::loadPlugin(pluginFile("qualon")).fileName, plugin.fileName);
}

void TestTarnQualonPlugin::withoutItsOperationsNoEngineIsMade()
{
    // A client that loads the engine but not the processing plug-in: no engine, and the
    // reason in the log, instead of a crash in the constructor.
    Jiv::LogCapture log;
    QVERIFY(!JivKeel::createResource<JivEngine>("TarnQualonEngine"));
    QVERIFY(log.count("TarnQualon", QtWarningMsg, QStringLiteral("TarnImageSource")) >= 1);
}

void TestTarnQualonPlugin::createdByClassName()
{
    JivEngine::loadPlugin(pluginFile("tarnbase"));
    JivEngine::loadPlugin(pluginFile("jivops"));
    std::unique_ptr<JivEngine> engine(JivKeel::createResource<JivEngine>("TarnQualonEngine"));
    QVERIFY(engine);
    QCOMPARE(QLatin1String(engine->metaObject()->className()), QLatin1String("TarnQualonEngine"));
    QCOMPARE(engine->childOperations().size(), qsizetype(20));
    const JivMetaObject* meta = engine->jivMetaObject();
    QCOMPARE(meta, engine->jivMetaObject());
    QCOMPARE(QByteArray(meta->className), QByteArray("TarnQualonEngine"));
    QCOMPARE(meta->version, 0);
    QVERIFY(meta->versionStored);

    // For an archive to fill: no graph.
    std::unique_ptr<JivOperation> empty(static_cast<JivOperation*>(
        JivSerializationFactory::factory<JivGenericInputArchive>("TarnQualonEngine")->createAs<JivOperation>(nullptr)));
    QVERIFY(empty);
    QCOMPARE(qobject_cast<JivEngine*>(empty.get())->childOperations().size(), qsizetype(0));
}

void TestTarnQualonPlugin::unloadingTakesTheRegistrationsAway()
{
    QVERIFY(JivPluginLoader::unload(QStringLiteral("TarnQualonPlugin")));
    QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>("TarnQualonEngine"));
    QVERIFY(!JivSerializationFactory::factory<JivGenericInputArchive>("TarnQualonEngine"));
    QVERIFY(!JivClassRegistry::find("TarnQualonEngine"));
    QVERIFY(!JivKeel::createResource<JivEngine>("TarnQualonEngine"));
}

QTEST_MAIN(TestTarnQualonPlugin)
#include "tst_tarnqualonplugin.moc"
