// The framework plug-in as the engine loads it: by name through JivEngine::loadPlugin,
// after which its classes are created by name; a missing plug-in is a load error.
#include "tests/platform/keel/keeltestmain.h"

#include "platform/keel/jivengine.h"
#include "platform/core/jivexception.h"

#include <QTest>

class TestJivOpsPlugin : public QObject
{
    Q_OBJECT

private slots:
    void loadAndCreateByName()
    {
        JivOperationCompound graph;
        QVERIFY(!graph.createOperation("JivPisoOperation", "piso"));
        const QString file = qEnvironmentVariable("QUALON_BUILD_DIR") + "/plugins/libjivops.so";
        JivPlugin plugin = JivEngine::loadPlugin(file);
        QCOMPARE(plugin.name, QString("JivOpsPlugin"));
        for (const char* name : {"JivPisoOperation", "JivIoOutputOperation", "JivIoInputOperation"}) {
            JivOperation* op = graph.createOperation(name, name);
            QVERIFY2(op, name);
            QCOMPARE(QString(op->jivMetaObject()->className), QString(name));
        }
        graph.clear();
    }

    void missingPlugin()
    {
        QVERIFY_THROWS_EXCEPTION(JivLoadException, JivEngine::loadPlugin("noSuchPluginAnywhere"));
    }
};

KEEL_TEST_MAIN(TestJivOpsPlugin)
#include "tst_jivopsplugin.moc"
