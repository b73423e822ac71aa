// The emulator plug-in loaded by name, as a host loads it: its identity and the classes
// it makes creatable (the camera as a camera driver, the generators as texture
// generators), and the camera made by name routes its generator keys.
#include "platform/keel/jivcameradriver.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivengine.h"

#include <QCoreApplication>
#include <QTest>
#include <memory>

// Loads the plug-in library once, then asks the class registry and the factory about what it
// brought in. initTestCase() runs before the other slots, and if it fails Qt Test skips them,
// since they rely on the classes registered by the load.
class TestJivEmulatorPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registrations_data();
    void registrations();
    void cameraMadeByName();

private:
    JivPlugin _plugin;
};

void TestJivEmulatorPlugin::initTestCase()
{
    // With QUALON_BUILD_DIR unset the variable reads as empty and the path starts at /plugins.
    _plugin = JivEngine::loadPlugin(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/libjivemulator.so"));
    QCOMPARE(_plugin.name, QStringLiteral("JivEmulatorPlugin"));
    QVERIFY(!_plugin.version.isEmpty());
}

void TestJivEmulatorPlugin::registrations_data()
{
    QTest::addColumn<QByteArray>("className");
    QTest::addColumn<QByteArray>("superClassName");
    QTest::addColumn<bool>("registered");
    QTest::newRow("camera") << QByteArray("JivLineScanEmulator") << QByteArray("JivCameraDriver") << true;
    QTest::newRow("tiles") << QByteArray("JivTiledImageGenerator") << QByteArray("JivTextureGenerator") << true;
    QTest::newRow("non-woven") << QByteArray("JivNonWovenGenerator") << QByteArray("JivTextureGenerator") << true;
    QTest::newRow("a generator is no camera") << QByteArray("JivTiledImageGenerator") << QByteArray("JivCameraDriver") << false;
    QTest::newRow("the camera is no operation") << QByteArray("JivLineScanEmulator") << QByteArray("JivOperation") << false;
}

void TestJivEmulatorPlugin::registrations()
{
    QFETCH(QByteArray, className);
    QFETCH(QByteArray, superClassName);
    QFETCH(bool, registered);
    // An offset of 0 or more means the class is registered under that superclass; a negative one
    // means it is not, which the last two rows expect.
    QCOMPARE(JivKeel::pointerOffset(superClassName.constData(), className.constData()) >= 0, registered);
}

void TestJivEmulatorPlugin::cameraMadeByName()
{
    std::unique_ptr<JivCameraDriver> camera(JivKeel::createResource<JivCameraDriver>("JivLineScanEmulator"));
    QVERIFY(camera);
    QCOMPARE(camera->property("cameraType").toInt(), 1);
    QVERIFY(camera->setProperty("textureGeneratorName", QStringLiteral("JivNonWovenGenerator")));
    // The generator has to be named first, as a key with the textureGenerator prefix is passed on
    // to it. The quality is set by its enum name and reads back as the number 2.
    QVERIFY(camera->setProperty("textureGenerator.productQuality", QStringLiteral("HighQuality")));
    QCOMPARE(camera->property("textureGenerator.productQuality").toInt(), 2);
}

QTEST_GUILESS_MAIN(TestJivEmulatorPlugin)
#include "tst_jivemulatorplugin.moc"
