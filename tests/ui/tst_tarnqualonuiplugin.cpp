// The pages' plug-in loaded by name as the client program loads it, linking none of its
// code: its entry points, every page made by class name as a parentless QWidget, its icon
// tree, nothing else creatable, and all of it gone once the library is unloaded.
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "tests/support/pluginentrypoint.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QFile>
#include <QImage>
#include <QTest>
#include <QWidget>
#include <memory>

namespace {

// The pages registered so far, sorted by name as the registry lists them; a page lands
// here with its row in ui/tarnqualonuiregistration.cpp.
const QList<QByteArray> pageClasses{"TarnBrightnessPage",       "TarnCalibrationPage",    "TarnCropPage",
                                    "TarnDefectClassifierPage", "TarnDefineOutputsPage",  "TarnDetectDefectsPage",
                                    "TarnDisplayDefectsPage",   "TarnEdgesPage",          "TarnExportSettingsPage",
                                    "TarnHomePage",             "TarnProductClassifierPage", "TarnSelectClassifierPage"};

const char* const icons[] = {
    "apply", "reset", "productlist", "defectlist", "imagelist", "defectmap", "trenddisplay", "saveOne", "saveAll",
    "addClass", "classes", "area", "aspectratio", "contrast", "diameter", "distancetoleftlaneedge",
    "distancetoleftproductedge", "distancetorightlaneedge", "distancetorightproductedge", "graylevel", "lanenumber",
    "length", "repeatcount", "repeatdistance", "width", "camera", "custom", "plus", "rules"};

} // namespace

class TestTarnQualonUiPlugin : public QObject
{
    Q_OBJECT

private slots:
    void loadedByName()
    {
        QVERIFY(!QFile::exists(QStringLiteral(":/icons/apply")));
        const JivPlugin plugin = JivPluginLoader::load(QStringLiteral("qualonui"));
        QCOMPARE(plugin.name, QStringLiteral("TarnQualonUiPlugin"));
        QCOMPARE(plugin.version, QStringLiteral("2.0.0-beta-3"));
        PluginEntryPoint name = pluginEntryPoint(plugin.fileName, "jiv_get_plugin_name");
        PluginEntryPoint version = pluginEntryPoint(plugin.fileName, "jiv_get_plugin_version");
        QVERIFY(name && version);
        QCOMPARE(name(), name());
        QCOMPARE(version(), version());
        QVERIFY(JivClassRegistry::find("TarnQualonUiPlugin"));
        QCOMPARE(JivClassRegistry::classNames("TarnQualonUiPlugin"), pageClasses);
    }

    void everyPageIsMadeByNameWithoutParent()
    {
        for (const QByteArray& className : pageClasses) {
            JivSerialization::Void none;
            std::unique_ptr<QWidget> page(
                JivSerializationFactory::create<QWidget, JivSerialization::Void>(className.constData(), none));
            QVERIFY2(page, className.constData());
            QVERIFY(!page->parentWidget());
            QVERIFY(!page->isVisible());
            QVERIFY(page->inherits("QFrame"));
        }
        // The dialogs and small widgets of the plug-in are not made by name.
        for (const char* className : {"TarnSlider", "TarnDoubleValueDialog", "TarnThresholdingWidget"})
            QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>(className));
    }

    void iconsAreInTheTree()
    {
        for (const char* icon : icons) {
            const QString path = QStringLiteral(":/icons/%1").arg(QLatin1String(icon));
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }

    void unloadingTakesTheRegistrationsAway()
    {
        QVERIFY(JivPluginLoader::unload(QStringLiteral("TarnQualonUiPlugin")));
        QVERIFY(!JivClassRegistry::find("TarnQualonUiPlugin"));
        for (const QByteArray& className : pageClasses)
            QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>(className.constData()));
        QVERIFY(!QFile::exists(QStringLiteral(":/icons/apply")));
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnQualonUiPlugin test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnqualonuiplugin.moc"
