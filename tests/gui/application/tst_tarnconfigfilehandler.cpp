// TarnConfigFileHandler against real "config.ini" files in a temporary application base
// path, and real plug-ins from the build's plug-in folder (the pages' plug-in gives the
// default page table, beside two pages of the test's own: one offered, one on request).
#include "gui/application/tarnconfigfilehandler.h"
#include "gui/application/tarnpagemanager.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/registry/jivpluginloader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

// Checks what a TarnConfigFileHandler answers after reading a config.ini: page visibility, page
// classes, style sheets, server address and plug-ins. Tests that need a file call writeConfig,
// which points the application base path at a new folder, and only then construct the handler.
// Expected page tables are computed from TarnPageManager, which initTestCase fills from a plug-in
// and two pages of the test's own. The base path, page table and class registry are shared by the
// whole process, so cleanup and cleanupTestCase put the first two back.
class TstTarnConfigFileHandler : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir _base;

    // Raised before use, so the first file goes to folder 1 and _base itself never gets a
    // config.ini; withoutFile relies on that.
    int _iFolder = 0;

    // Each file goes to a folder of its own: the process caches what it read of a path.
    void writeConfig(const QByteArray& text)
    {
        const QString folder = _base.path() + QStringLiteral("/%1").arg(++_iFolder);
        QVERIFY(QDir().mkpath(folder));
        Jiv::setApplicationBasePath(folder);
        // The text is sure to be on disk only once this QFile closes at the end of the function,
        // so handlers are constructed after writeConfig returns.
        QFile file(folder + QStringLiteral("/config.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    const TarnPageDescriptor _probe{"probe", "Probe", 5000, "TstProbePage"};
    const TarnPageDescriptor _probeOnRequest{"probeOnRequest", "Probe on request", 5100, "TstProbeOnRequestPage",
                                             TarnPageDescriptor::OnRequest};

    // The offered pages, in ascending order of their keys, as the default table holds them.
    static QList<TarnPageDescriptor> offeredPages()
    {
        QList<TarnPageDescriptor> pages = TarnPageManager::pages();
        pages.removeIf([](const TarnPageDescriptor& page) { return !page.isOffered(); });
        std::sort(pages.begin(), pages.end(),
                  [](const TarnPageDescriptor& a, const TarnPageDescriptor& b) { return a.key() < b.key(); });
        return pages;
    }
    // Taken from the live page table rather than written out, so the expectations still hold when
    // the plug-in gains or loses a page. The order is that of offeredPages, by key and not by
    // class name.
    static QStringList offeredClasses()
    {
        QStringList classes;
        for (const TarnPageDescriptor& page : offeredPages())
            classes << QString::fromLatin1(page.className());
        return classes;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(_base.isValid());
        Jiv::setApplicationBasePath(_base.path());
        // The default page table comes from the pages' plug-in, as in the client.
        const QString pages = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/libqualonui.so");
        // A result with an empty name means the load failed; without the plug-in the default table
        // would hold only the test's page.
        QVERIFY(!JivPluginLoader::load(pages).name.isEmpty());
        QVERIFY(TarnPageManager::addPage(_probe));
        QVERIFY(TarnPageManager::addPage(_probeOnRequest));
    }
    // Runs after each test and each data row, so the next one starts in the folder without a
    // config.ini.
    void cleanup() { Jiv::setApplicationBasePath(_base.path()); }
    void cleanupTestCase()
    {
        TarnPageManager::removePage(_probe.key());
        TarnPageManager::removePage(_probeOnRequest.key());
        Jiv::setApplicationBasePath(QString());
    }

    void withoutFile()
    {
        // Starts before the handler is constructed, so that messages from its constructor are
        // caught as well.
        Jiv::LogCapture log;
        const TarnConfigFileHandler handler;
        QVERIFY(handler.checkVisibility(QStringLiteral("rules.rulesView")));
        // A key that no page uses counts as visible too: without an entry the answer is yes.
        QVERIFY(handler.checkVisibility(QStringLiteral("anything")));
        QCOMPARE(handler.resourceName(QStringLiteral("probe")), QStringLiteral("TstProbePage"));
        QVERIFY(handler.resourceName(QStringLiteral("nothing")).isEmpty());
        // An unknown page gives an empty string that is not null, whereas an unset server address
        // below is null.
        QVERIFY(!handler.resourceName(QStringLiteral("nothing")).isNull());
        // A page offered only on request is in no default table.
        QVERIFY(handler.resourceName(QStringLiteral("probeOnRequest")).isEmpty());
        // The plug-in's offered pages are in it as well as the test's.
        QVERIFY(offeredClasses().size() > 1);
        QCOMPARE(handler.resourceNames(), offeredClasses());
        QVERIFY(handler.styleSheets().isEmpty());
        QVERIFY(handler.serverAddress().isNull());
        // A missing config.ini is a normal state and logs nothing.
        QVERIFY(log.records().isEmpty());
    }

    // Only "false" in either case, "0" and an empty value hide a page; other text, even "no" or
    // "off", leaves it shown.
    void visibility_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("shown");
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("FALSE") << QByteArray("FALSE") << false;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("no") << QByteArray("no") << true;
        QTest::newRow("off") << QByteArray("off") << true;
        QTest::newRow("1") << QByteArray("1") << true;
    }
    void visibility()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, shown);
        writeConfig("[pagesVisibility]\nrules.rulesView=" + value + "\n");
        const TarnConfigFileHandler handler;
        QCOMPARE(handler.checkVisibility(QStringLiteral("rules.rulesView")), shown);
        // A key the file does not mention stays visible, whatever its neighbour says.
        QVERIFY(handler.checkVisibility(QStringLiteral("rules.classesView")));
    }

    void groupNamesAreCaseSensitive()
    {
        // Both group names differ from the real ones only in case, so both entries are ignored and
        // the defaults come back.
        writeConfig("[PagesVisibility]\nrules.rulesView=false\n[resourcenames]\nprobe=TarnPlasticHomePage\n");
        const TarnConfigFileHandler handler;
        QVERIFY(handler.checkVisibility(QStringLiteral("rules.rulesView")));
        QCOMPARE(handler.resourceName(QStringLiteral("probe")), QStringLiteral("TstProbePage"));
    }

    // The rows are built from the page table, which works because Qt Test runs initTestCase before
    // it calls any _data function.
    void pageTable_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("classes");
        QStringList replaced = offeredClasses();
        // The key stays "probe", so the new class takes the old one's place in the order.
        replaced.replace(replaced.indexOf(QStringLiteral("TstProbePage")), QStringLiteral("TarnPlasticHomePage"));
        QTest::newRow("replaced row") << QByteArray("probe=TarnPlasticHomePage\n") << "probe"
                                      << "TarnPlasticHomePage" << replaced;
        QStringList added = offeredClasses();
        const QList<TarnPageDescriptor> offered = offeredPages();
        // The number of smaller keys is the index at which the new row belongs. With keys "a",
        // "probe" and "z", two sort before "probeOnRequest", so it goes in at index 2.
        const auto before = std::count_if(offered.begin(), offered.end(), [this](const TarnPageDescriptor& page) {
            return page.key() < _probeOnRequest.key();
        });
        added.insert(before, QStringLiteral("TstProbeOnRequestPage"));
        // An entry in the file brings in a page that the default table leaves out because it is
        // offered only on request.
        QTest::newRow("added row") << QByteArray("probeOnRequest=TstProbeOnRequestPage\n") << "probeOnRequest"
                                   << "TstProbeOnRequestPage" << added;
        QStringList capital = offeredClasses();
        // Capitals sort before small letters, so "Zed" precedes "probe". Prepending is right as
        // long as no offered key sorts before "Zed".
        capital.prepend(QStringLiteral("TarnZedPage"));
        QTest::newRow("capital key sorts first") << QByteArray("Zed=TarnZedPage\n") << "Zed" << "TarnZedPage"
                                                 << capital;
    }
    void pageTable()
    {
        QFETCH(QByteArray, group);
        QFETCH(QString, key);
        QFETCH(QString, className);
        QFETCH(QStringList, classes);
        writeConfig("[resourceNames]\n" + group);
        const TarnConfigFileHandler handler;
        QCOMPARE(handler.resourceName(key), className);
        // Checks the whole table, so an entry must change its own row and leave the others and
        // their order alone.
        QCOMPARE(handler.resourceNames(), classes);
    }

    // These keys stand at the top of the file, before any group header.
    void topLevelValues_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("styleSheets");
        QTest::addColumn<QString>("serverAddress");
        QTest::newRow("two style sheets") << QByteArray("styleSheets=dark.qss big.qss\n")
                                          << QStringList{"dark.qss", "big.qss"} << QString();
        // The value is split at every single space, so "a.qss", two spaces and "b.qss" give three
        // entries, the middle one empty.
        QTest::newRow("two spaces keep an empty entry") << QByteArray("styleSheets=a.qss  b.qss\n")
                                                        << QStringList{"a.qss", "", "b.qss"} << QString();
        // The handler adds no scheme or port to the address.
        QTest::newRow("bare host name as stored") << QByteArray("serverAddress=inspection\n") << QStringList()
                                                  << "inspection";
        QTest::newRow("address with port") << QByteArray("serverAddress=tcp://10.0.0.5:3142\n") << QStringList()
                                           << "tcp://10.0.0.5:3142";
    }
    void topLevelValues()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, styleSheets);
        QFETCH(QString, serverAddress);
        writeConfig(text);
        const TarnConfigFileHandler handler;
        QCOMPARE(handler.styleSheets(), styleSheets);
        // QCOMPARE treats a null and an empty QString as equal, so the style sheet rows show only
        // that no address is set; withoutFile checks for null.
        QCOMPARE(handler.serverAddress(), serverAddress);
    }

    void pluginsThatFailAreLoggedAndTheRestLoaded()
    {
        const QString jivops = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/libjivops.so");
        QVERIFY(QFile::exists(jivops));
        // The class must be unknown beforehand, or finding it at the end would not prove that the
        // handler loaded the plug-in. No earlier test in this process may load libjivops.
        QVERIFY(!JivClassRegistry::find("JivPisoOperation"));
        writeConfig("plugins=noSuchPlugin  " + jivops.toUtf8() + "\n");
        Jiv::LogCapture log;
        const TarnConfigFileHandler handler;
        // The missing name and the empty one between the two spaces fail; the third loads.
        QCOMPARE(log.count("Orvo", QtCriticalMsg), 2);
        // One of the two messages names the missing plug-in; the other belongs to the empty entry.
        QCOMPARE(log.count("Orvo", QtCriticalMsg, QStringLiteral("noSuchPlugin")), 1);
        QVERIFY(JivClassRegistry::find("JivPisoOperation"));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The .moc file is included
// below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TstTarnConfigFileHandler)
#include "tst_tarnconfigfilehandler.moc"
