// TarnApplication started without a command line, without "config.ini" and with a saved
// address that is a bare host name: the system's language, the saved address as stored
// (and so taken as a class name), and one instance per program and user: a second run of
// this same program finds the first and hands it a message.
#include "tests/gui/guitestmain.h"

#include "platform/core/jivlog.h"
#include "gui/application/tarnclientsettings.h"

#include <QProcess>
#include <QSignalSpy>

class TstTarnApplicationDefaults : public QObject
{
    Q_OBJECT

private slots:
    void systemLanguageAndSavedAddress()
    {
        if (qEnvironmentVariableIsSet("QUALON_SECOND_INSTANCE"))
            QSKIP("the second instance only sends");
        const QLocale::Language system = QLocale::system().language();
        QCOMPARE(app()->language(), system);
        QCOMPARE(TarnClientSettings().value("lang").toString(),
                 QLocale(system, QLocale::AnyTerritory).bcp47Name().left(2));
        QCOMPARE(connection()->address(), QStringLiteral("inspection"));
        Jiv::LogCapture log;
        QVERIFY(!app()->connectToServer());
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Cannot create an instance of inspection.")), 1);
    }

    void oneInstancePerProgram()
    {
        if (qEnvironmentVariableIsSet("QUALON_SECOND_INSTANCE")) {
            QVERIFY(app()->isRunning());
            QVERIFY(app()->sendMessage(QStringLiteral("show defect 12"), 10000));
            return;
        }
        QVERIFY(!app()->isRunning());
        QSignalSpy received(app(), &TarnSingleApplication::messageReceived);
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUALON_SECOND_INSTANCE"), QStringLiteral("1"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("oneInstancePerProgram")});
        QVERIFY(second.waitForStarted());
        // This loop serves the second instance's message while it runs.
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 30000);
        QCOMPARE(received.at(0).at(0).toString(), QStringLiteral("show defect 12"));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.settings.insert(QStringLiteral("serverAddress"), QStringLiteral("inspection"));
    return guiTestMain<TstTarnApplicationDefaults>(argc, argv, setup);
}

#include "tst_tarnapplicationdefaults.moc"
