// The client's command line: language, engine address and its normalisation, and the
// fallbacks when the command line names no address.
#include "gui/application/tarncommandline.h"

#include <QtTest>

// Feeds argument lists to TarnCommandLine::parse and checks the language and the engine address
// that come out. The parsed object holds what the arguments named, and engineAddress() then takes
// a configured and a saved address to fall back on. Each test slot runs once per row of its _data
// partner, fetching columns by name, so column names and types must agree in both.
class TstTarnCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("engineAddress");
        const QString fallback = QStringLiteral("tcp://configured:3142");
        QTest::newRow("language and bare host") << QStringList{"-l", "de", "inspection"} << "de"
                                                << "tcp://inspection:3142";
        // The word after -l is used up as the language, so although it is last it does not become
        // the address.
        QTest::newRow("language last: configured address") << QStringList{"-l", "fi"} << "fi" << fallback;
        QTest::newRow("lone -l is the address") << QStringList{"ignored", "-l"} << "" << "tcp://-l:3142";
        QTest::newRow("only the last argument counts") << QStringList{"first", "second"} << ""
                                                       << "tcp://second:3142";
        QTest::newRow("class address") << QStringList{"class://TarnPlasticDemoEngine"} << ""
                                       << "TarnPlasticDemoEngine";
        QTest::newRow("scheme and port kept") << QStringList{"http://host:80"} << "" << "http://host:80";
        // The port is added only where the scheme is missing too.
        QTest::newRow("scheme kept, no port added") << QStringList{"tcp://host"} << "" << "tcp://host";
        QTest::newRow("port without scheme") << QStringList{"host:4000"} << "" << "tcp://host:4000";
        // Schemes match in small letters only, so this text is treated as a bare host and gets
        // both a prefix and a port.
        QTest::newRow("capital scheme counts as none") << QStringList{"TCP://host"} << ""
                                                       << "tcp://TCP://host:3142";
        QTest::newRow("capital scheme with port") << QStringList{"TCP://host:1"} << "" << "tcp://TCP://host:1";
        // The newline after 3142 means the port is not at the very end, so a second one is
        // appended.
        QTest::newRow("port must end the address") << QStringList{"host:3142\n"} << ""
                                                   << "tcp://host:3142\n:3142";
        QTest::newRow("nothing") << QStringList() << "" << fallback;
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, language);
        QFETCH(QString, engineAddress);
        const TarnCommandLine line = TarnCommandLine::parse(arguments);
        QCOMPARE(line.language, language);
        // The first address must equal fallback in parse_data; the saved one differs, so a wrong
        // choice would show.
        QCOMPARE(line.engineAddress(QStringLiteral("tcp://configured:3142"), QStringLiteral("saved")), engineAddress);
    }

    void fallbacks_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("engineAddress");
        QTest::newRow("configured first") << "a" << "b" << "a";
        // Unlike a bare host on the command line, a saved one gets no scheme or port.
        QTest::newRow("then saved, as stored") << "" << "inspection" << "inspection";
        QTest::newRow("then the built-in endpoint") << "" << "" << TarnCommandLine::defaultServerAddress();
    }
    void fallbacks()
    {
        QFETCH(QString, configured);
        QFETCH(QString, saved);
        QFETCH(QString, engineAddress);
        QCOMPARE(TarnCommandLine::parse({"-l", "de"}).engineAddress(configured, saved), engineAddress);
        QVERIFY(TarnCommandLine::defaultServerAddress().endsWith(QLatin1String(":3142")));
    }
};

QTEST_GUILESS_MAIN(TstTarnCommandLine)
#include "tst_tarncommandline.moc"
