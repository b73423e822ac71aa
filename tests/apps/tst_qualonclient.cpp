// The client program as an operator meets it: started on a virtual X display with each
// demonstration engine in its own process and against an engine server on loopback, its
// pages walked with the keyboard (synthetic X events), each page grabbed from the screen
// into <build>/screenshots; the server killed and started again under a running client;
// a second instance handing over to the first. The pages walked are those the pages'
// plug-in registers, loaded in this process too.
#include "gui/application/tarnpagemanager.h"
#include "platform/core/registry/jivpluginloader.h"
#include "tests/support/xvfbdisplay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

QString buildDir()
{
    return qEnvironmentVariable("QUALON_BUILD_DIR");
}

QString screenshotDir()
{
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir;
}

// A screen grab that shows something: not one colour.
bool showsSomething(const QString& fileName)
{
    const QImage image(fileName);
    if (image.isNull())
        return false;
    const QRgb first = image.pixel(image.width() / 2, image.height() / 2);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

class Client
{
public:
    Client(const XvfbDisplay& display, const QString& settings) : _display(display)
    {
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
        _process.setProcessEnvironment(environment);
        _process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Client() { stop(); }

    bool start(const QString& config)
    {
        _process.start(buildDir() + QStringLiteral("/bin/qualonclient"), {QStringLiteral("--config"), config});
        return _process.waitForStarted(10000);
    }
    void stop()
    {
        if (_process.state() == QProcess::NotRunning)
            return;
        _process.terminate();
        if (!_process.waitForFinished(10000)) {
            _process.kill();
            _process.waitForFinished();
        }
    }
    bool running() const { return _process.state() == QProcess::Running; }
    QProcess& process() { return _process; }

    // Ctrl+PgDown on the window, then the title it shows within timeout milliseconds,
    // or the title it kept.
    QString nextPage(const QString& window, const QString& expected, int timeout = 10000)
    {
        _display.xdotool({"windowfocus", "--sync", window, "key", "ctrl+Next"});
        QElapsedTimer clock;
        clock.start();
        QString title;
        do {
            title = _display.windowName(window);
            if (title == expected)
                break;
            QTest::qWait(100);
        } while (clock.elapsed() < timeout);
        return title;
    }

private:
    const XvfbDisplay& _display;
    QProcess _process;
};

} // namespace

class TestQualonClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!_display.start())
            QSKIP(qPrintable(QStringLiteral("The client program needs a virtual X display: %1.").arg(_display.error())));
        QVERIFY(_folder.isValid());
        QVERIFY(!JivPluginLoader::load(QStringLiteral("qualonui")).name.isEmpty());
        // The client's navigation: the offered pages in their order, then those on
        // request, which writeConfig names in [resourceNames] (the client adds them in the
        // order of their keys).
        QList<TarnPageDescriptor> onRequest;
        for (const TarnPageDescriptor& page : TarnPageManager::pages())
            (page.isOffered() ? _pages : onRequest) << page;
        std::sort(onRequest.begin(), onRequest.end(),
                  [](const TarnPageDescriptor& a, const TarnPageDescriptor& b) { return a.key() < b.key(); });
        _pages << onRequest;
        QVERIFY(_pages.size() > 1);
    }

    void everyPageWithEachDemoEngine_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("homePage");
        QTest::newRow("plastic") << "TarnPlasticDemoEngine" << "TarnPlasticDemoHomePage";
        QTest::newRow("gypsum") << "TarnGypsumDemoEngine" << "TarnGypsumDemoHomePage";
        QTest::newRow("nonwoven") << "TarnNonWovenDemoEngine" << "TarnNonWovenDemoHomePage";
    }

    void everyPageWithEachDemoEngine()
    {
        QFETCH(QString, engine);
        QFETCH(QString, homePage);
        const QString config = writeConfig(QTest::currentDataTag(),
                                           "plugins=jivops jivemulator tarnbase qualon qualondemo qualondemopages qualonui\n"
                                           "serverAddress=" + engine + "\n", homePage);
        Client client(_display, settingsFolder(QTest::currentDataTag()));
        QVERIFY(client.start(config));
        walk(client, QStringLiteral("client-") + QTest::currentDataTag());
    }

    void againstAnEngineServerThatGoesAndComesBack()
    {
        QProcess server;
        QString address;
        QVERIFY(startServer(server, QStringLiteral("127.0.0.1:0"), &address));
        const QString config =
            writeConfig("server", "plugins=qualondemo qualondemopages qualonui\nserverAddress=" + address + "\n");
        Client client(_display, settingsFolder("server"));
        QVERIFY(client.start(config));
        const QString window = walk(client, QStringLiteral("client-server"));

        // The server goes: the client drops its pages and keeps trying; nothing to walk.
        server.kill();
        server.waitForFinished();
        QTest::qWait(5000);
        QVERIFY(client.running());
        QCOMPARE(client.nextPage(window, windowTitle(1), 2000), windowTitle(0));
        QVERIFY(_display.saveScreen(screenshotDir() + QStringLiteral("/client-server-lost.png")));

        // Back on the same port: the pages come back and the walk goes on.
        QString again;
        QVERIFY(startServer(server, address.section(QLatin1Char('/'), 2), &again));
        QCOMPARE(again, address);
        const QString second = windowTitle(1);
        QElapsedTimer clock;
        clock.start();
        while (client.nextPage(window, second, 3000) != second && clock.elapsed() < 60000) {
        }
        QCOMPARE(_display.windowName(window), second);
        QVERIFY(_display.saveScreen(screenshotDir() + QStringLiteral("/client-server-back.png")));
        client.stop();
        server.kill();
        server.waitForFinished();
    }

    void aSecondInstanceHandsOver()
    {
        const QString config = writeConfig("single",
                                           "plugins=jivops jivemulator tarnbase qualon qualondemo qualondemopages qualonui\n"
                                           "serverAddress=TarnPlasticDemoEngine\n");
        const QString settings = settingsFolder("single");
        Client first(_display, settings);
        QVERIFY(first.start(config));
        QVERIFY(!_display.waitForWindow(QStringLiteral("^Qualon - "), 60000).isEmpty());
        Client second(_display, settings);
        QVERIFY(second.start(config));
        QVERIFY(second.process().waitForFinished(15000));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(first.running());
    }

private:
    // The window's title on a page, in English.
    QString windowTitle(int page) const
    {
        return QStringLiteral("Qualon - ") + QString::fromLatin1(_pages[page].sourceTitle());
    }

    QString settingsFolder(const QString& name) const { return _folder.filePath(name + QStringLiteral("-settings")); }

    QString writeConfig(const QString& name, const QString& head,
                        const QString& homePage = QStringLiteral("TarnPlasticDemoHomePage")) const
    {
        QDir(_folder.path()).mkpath(name);
        const QString file = _folder.filePath(name + QStringLiteral("/config.ini"));
        QFile config(file);
        if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file));
        // The program's own style sheet, as the shipped configurations name it.
        QFile::copy(QStringLiteral(QUALON_SOURCE_DIR "/apps/qualonclient/configs/qualon.qss"),
                    _folder.filePath(name + QStringLiteral("/qualon.qss")));
        QString pages = QStringLiteral("[resourceNames]\nhome=") + homePage + QLatin1Char('\n');
        for (const TarnPageDescriptor& page : _pages) {
            if (!page.isOffered())
                pages += page.key() + QLatin1Char('=') + QString::fromLatin1(page.className()) + QLatin1Char('\n');
        }
        config.write((head + "styleSheets=qualon.qss\n" + pages).toUtf8());
        return file;
    }

    static bool startServer(QProcess& server, const QString& listen, QString* address)
    {
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(buildDir() + QStringLiteral("/bin/qualonserver"),
                     {"--listen", listen, "--quiet", "--seconds", "600", "TarnPlasticDemoEngine"});
        if (!server.waitForStarted())
            return false;
        static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && server.state() == QProcess::Running) {
            server.waitForReadyRead(500);
            output += server.readAllStandardOutput();
            const QRegularExpressionMatch match = serving.match(QString::fromUtf8(output));
            if (match.hasMatch()) {
                *address = match.captured(1);
                return true;
            }
        }
        return false;
    }

    // From the home page through every page and back; one screen grab per page. Returns
    // the window.
    QString walk(Client& client, const QString& prefix)
    {
        const QString window = _display.waitForWindow(QStringLiteral("^Qualon - "), 60000);
        if (window.isEmpty()) {
            QTest::qFail("the client's window did not come", __FILE__, __LINE__);
            return window;
        }
        // The pages exist once the engine is connected.
        QElapsedTimer clock;
        clock.start();
        while (_display.windowName(window) != windowTitle(0) && clock.elapsed() < 30000)
            QTest::qWait(200);
        for (int i = 0; i <= _pages.size(); ++i) {
            const int page = i % _pages.size();
            if (i > 0) {
                const QString expected = windowTitle(page);
                if (client.nextPage(window, expected) != expected) {
                    QTest::qFail(qPrintable(QStringLiteral("%1 did not come").arg(expected)), __FILE__, __LINE__);
                    return window;
                }
            }
            if (i == _pages.size())
                break;
            // Live pages show the engine's newest image and defects.
            QTest::qWait(1500);
            const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                     .arg(screenshotDir(), prefix)
                                     .arg(page, 2, 10, QLatin1Char('0'))
                                     .arg(_pages[page].key());
            if (!_display.saveScreen(file) || !showsSomething(file)) {
                QTest::qFail(qPrintable(QStringLiteral("no screen grab of %1").arg(_pages[page].key())), __FILE__,
                             __LINE__);
                return window;
            }
        }
        return window;
    }

    XvfbDisplay _display;
    QTemporaryDir _folder;
    QList<TarnPageDescriptor> _pages;
};

QTEST_GUILESS_MAIN(TestQualonClient)
#include "tst_qualonclient.moc"
