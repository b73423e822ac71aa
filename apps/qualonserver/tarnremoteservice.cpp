#include "apps/qualonserver/tarnremoteservice.h"

#include "apps/qualonserver/tarnstoragecheck.h"

#include "core/tarnstorageaddress.h"
#include "platform/core/jivexception.h"
#include "platform/database/jivdatabaseuri.h"
#include "platform/remote/jivremoteserver.h"

#include <QObject>
#include <QVariant>

bool TarnRemoteService::parseListenAddress(const QString& text, QHostAddress* address, quint16* port, QString* error)
{
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    QString host = colon > 0 ? text.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = colon > 0 ? text.mid(colon + 1).toUInt(&ok) : 0;
    QHostAddress parsed;
    if (!ok || number > 65535 || !parsed.setAddress(host)) {
        *error = QStringLiteral("The listening address must read ADDRESS:PORT with a numeric address: \"%1\".").arg(text);
        return false;
    }
    *address = parsed;
    *port = quint16(number);
    return true;
}

QString TarnRemoteService::exposureWarning(const QHostAddress& address)
{
    if (address.isLoopback())
        return QString();
    return QStringLiteral("Warning: serving the engine beyond this computer (%1), without any authentication: whoever "
                          "reaches the port can change every setting, switch the outputs and read the report files. "
                          "Let only trusted hosts reach it (a firewall), or listen on 127.0.0.1 and connect through an "
                          "SSH tunnel; see \"Security\" in the README.")
        .arg(address.toString());
}

TarnRemoteService::TarnRemoteService() = default;

TarnRemoteService::~TarnRemoteService()
{
    if (_reports) {
        std::lock_guard lock(_reports->mutex);
        _reports->server = nullptr;
    }
}

bool TarnRemoteService::start(QObject* engine, const QHostAddress& address, quint16 port, QString* error)
{
    _server = std::make_unique<JivRemoteServer>();
    _server->serveObject("/tarn/", engine);
    _server->setReadFilter("/tarn/", [](const QByteArray& property, const QVariant& value) {
        return property == "databaseUri" ? QVariant(JivDatabaseUri::withoutPassword(value.toString())) : value;
    });
    // The custom defect measure is an operation object: its class lives in a plug-in that a
    // client does not load, and no archive form of it crosses the wire, so it is not
    // served (a remote client offers no custom measurements).
    _server->hideProperties("/tarn/", {"customDefectMeasure"});
    // A store this server cannot use is refused as at the start, and the one in use kept:
    // taken, it would leave the line running and storing nothing.
    _server->setWriteCheck("/tarn/", [](const QByteArray& property, const QVariant& value) {
        return property == "databaseUri" ? TarnStorageCheck::problem(value.toString()) : QString();
    });
    // The served folder follows the store: a client's model that reads the report files
    // after a switch must read where the engine now writes.
    _reports = std::make_shared<Reports>();
    _reports->server = _server.get();
    _server->setWriteNotice("/tarn/", [reports = _reports, engine](const QByteArray& property) {
        if (property == "databaseUri")
            reports->follow(engine);
    });
    _server->setDroppableSignals({"image(JivVariant)"});
    _reports->follow(engine);
    try {
        _server->listen(address, port);
    } catch (const JivException& e) {
        *error = e.message();
        {
            std::lock_guard lock(_reports->mutex);
            _reports->server = nullptr;
            _reports->root.clear();
        }
        _server.reset();
        return false;
    }
    return true;
}

void TarnRemoteService::Reports::follow(QObject* engine)
{
    const QString uri = engine->property("databaseUri").toString();
    const QString folder = TarnStorageAddress::reportFolder(uri);
    std::lock_guard lock(mutex);
    if (!server || folder == root)
        return;
    root = folder;
    server->serveFolder("/data/reports/", root);
}

QString TarnRemoteService::reportRoot() const
{
    if (!_reports)
        return QString();
    std::lock_guard lock(_reports->mutex);
    return _reports->root;
}

quint16 TarnRemoteService::port() const
{
    return _server ? _server->serverPort() : 0;
}

QString TarnRemoteService::address() const
{
    if (!_server)
        return QString();
    const QHostAddress host = _server->serverAddress();
    const QString name = host.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]").arg(host.toString())
                                                                          : host.toString();
    return QStringLiteral("tcp://%1:%2").arg(name).arg(_server->serverPort());
}
