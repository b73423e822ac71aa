// The pages' plug-in loaded by name as the client program loads it, linking none of its
// code: its entry points, its page descriptors (keys, orders, titles and classes each
// once, keys fit for a configuration file, titles translated), every page made by class
// name as a parentless QWidget, its icon tree, nothing else creatable, and all of it gone
// once the library is unloaded.
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpagefactory.h"
#include "gui/application/tarnpagemanager.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "tests/support/pluginentrypoint.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

// The page classes the plug-in's descriptors name, sorted by name as the class registry
// lists them.
QList<QByteArray> pageClasses()
{
    QList<QByteArray> classes;
    for (const TarnPageDescriptor& page : TarnPageManager::pages())
        classes.append(page.className());
    std::sort(classes.begin(), classes.end());
    return classes;
}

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
        // Every class the plug-in makes by name is a page with its descriptor.
        QVERIFY(!TarnPageManager::pages().isEmpty());
        QCOMPARE(JivClassRegistry::classNames("TarnQualonUiPlugin"), pageClasses());
    }

    // What the client relies on of the whole table; each page pins its own row in its test.
    void descriptorsNamePagesOnce()
    {
        QSet<QString> keys;
        QSet<int> orders;
        QSet<QByteArray> titles;
        QSet<QByteArray> classes;
        bool offered = false;
        for (const TarnPageDescriptor& page : TarnPageManager::pages()) {
            QVERIFY2(!keys.contains(page.key()), qPrintable(page.key()));
            QVERIFY2(!orders.contains(page.order()), qPrintable(page.key()));
            QVERIFY2(!titles.contains(page.sourceTitle()), qPrintable(page.key()));
            QVERIFY2(!classes.contains(page.className()), qPrintable(page.key()));
            QVERIFY(!page.sourceTitle().isEmpty());
            keys.insert(page.key());
            orders.insert(page.order());
            titles.insert(page.sourceTitle());
            classes.insert(page.className());
            offered = offered || page.isOffered();
        }
        QVERIFY(offered);
    }

    // A configuration file names pages by key in [resourceNames] and [pagesVisibility]:
    // every key reads back from an INI file as it was written.
    void keysSurviveTheConfigurationFile()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString file = folder.filePath(QStringLiteral("config.ini"));
        QStringList keys;
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.beginGroup(QStringLiteral("resourceNames"));
            for (const TarnPageDescriptor& page : TarnPageManager::pages()) {
                settings.setValue(page.key(), QString::fromLatin1(page.className()));
                keys << page.key();
            }
        }
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("resourceNames"));
        QStringList read = settings.childKeys();
        std::sort(keys.begin(), keys.end());
        std::sort(read.begin(), read.end());
        QCOMPARE(read, keys);
        for (const TarnPageDescriptor& page : TarnPageManager::pages())
            QCOMPARE(settings.value(page.key()).toByteArray(), page.className());
    }

    void titlesAreTranslated()
    {
        for (const QLocale::Language language : {QLocale::German, QLocale::Finnish}) {
            TarnApplication::instance()->setLanguage(language);
            for (const TarnPageDescriptor& page : TarnPageManager::pages())
                QVERIFY2(page.title() != QString::fromLatin1(page.sourceTitle()), page.sourceTitle().constData());
        }
        TarnApplication::instance()->setLanguage(QLocale::English);
        for (const TarnPageDescriptor& page : TarnPageManager::pages())
            QCOMPARE(page.title(), QString::fromLatin1(page.sourceTitle()));
    }

    void everyPageIsMadeByNameWithoutParent()
    {
        for (const QByteArray& className : pageClasses()) {
            JivSerialization::Void none;
            std::unique_ptr<QWidget> page(
                JivSerializationFactory::create<QWidget, JivSerialization::Void>(className.constData(), none));
            QVERIFY2(page, className.constData());
            QVERIFY(!page->parentWidget());
            QVERIFY(!page->isVisible());
            QVERIFY(page->inherits("QFrame"));
            // The client program makes it through its factory, with the services.
            std::unique_ptr<QWidget> served(
                TarnPageFactory::create(className, TarnApplicationFixture::pageServices()));
            QVERIFY2(served, className.constData());
            QCOMPARE(QByteArray(served->metaObject()->className()), className);
            QVERIFY(!served->parentWidget());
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
        const QList<QByteArray> classes = pageClasses();
        QVERIFY(JivPluginLoader::unload(QStringLiteral("TarnQualonUiPlugin")));
        QVERIFY(!JivClassRegistry::find("TarnQualonUiPlugin"));
        for (const QByteArray& className : classes)
            QVERIFY(!JivSerializationFactory::factory<JivSerialization::Void>(className.constData())
                    && !TarnPageFactory::create(className, TarnApplicationFixture::pageServices()));
        QVERIFY(TarnPageManager::pages().isEmpty());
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
