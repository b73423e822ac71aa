// GuiTestServerProcess: the test engine server (guitestserver) as a separate process on
// a free loopback port; kill() ends it the hard way, as a crash or a pulled cable would.
#ifndef GUITESTSERVERPROCESS_H
#define GUITESTSERVERPROCESS_H

#include <QProcess>
#include <QStringList>
#include <QtTest>

class GuiTestServerProcess
{
public:
    GuiTestServerProcess() = default;
    ~GuiTestServerProcess() { kill(); }
    GuiTestServerProcess(const GuiTestServerProcess&) = delete;
    GuiTestServerProcess& operator=(const GuiTestServerProcess&) = delete;

    // Starts the server with these arguments and waits until it listens.
    bool start(const QStringList& arguments)
    {
        _process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _process.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/guitestserver"), arguments);
        if (!_process.waitForStarted(10000))
            return false;
        QByteArray line;
        while (!line.endsWith('\n')) {
            if (!_process.waitForReadyRead(30000))
                return false;
            line += _process.readLine();
        }
        if (!line.startsWith("port "))
            return false;
        _port = line.mid(5).trimmed().toInt();
        return _port > 0;
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(_port); }
    void kill()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }

private:
    QProcess _process;
    int _port = 0;
};

#endif // GUITESTSERVERPROCESS_H
