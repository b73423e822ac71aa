/*
 * TarnRemoteService: serves the engine of this engine server to remote clients.
 *
 *   "/tarn/"          the engine's properties, public slots and signals
 *   "/data/reports/"  the folder of the engine's text-file writer, read-only (only while its
 *                     databaseUri is a "file://" address: a client that writes another
 *                     store moves the served folder with it, or ends it)
 *
 * It listens on 127.0.0.1:3142 unless --listen names another address (loopback unless an
 * operator asks for more: the engine has no login of its own; exposureWarning() is what
 * the server says when it listens beyond loopback). Clients reading
 * databaseUri get it without its password: a remote client reaches the database with
 * its own credentials. A client writing databaseUri is refused (an Error with the
 * reason) a store this server could not use at its start either (TarnStorageCheck), and
 * the store in use stays. The custom defect measure (customDefectMeasure, an operation
 * object no client can decode) is not served. A client that reads too slowly loses the
 * defect images (image(JivVariant)) first, then its connection.
 *
 * Life cycle: start() once the engine exists, in the engine's thread; destroy the service
 * after the engine stopped and before it is deleted. Failures (an address in use) come back
 * as one line of text.
 */
#ifndef TARNREMOTESERVICE_H
#define TARNREMOTESERVICE_H

#include <QHostAddress>
#include <QString>
#include <memory>
#include <mutex>

class JivRemoteServer;
class QObject;

class TarnRemoteService
{
public:
    static constexpr quint16 defaultPort = 3142;

    // "ADDRESS:PORT" ("127.0.0.1:3142", "0.0.0.0:4000", "[::1]:3142"; port 0: any free
    // one) into address and port; false with a message in error otherwise.
    static bool parseListenAddress(const QString& text, QHostAddress* address, quint16* port, QString* error);

    // The warning for listening on address, empty for a loopback address: beyond it
    // anyone who reaches the port controls the engine.
    static QString exposureWarning(const QHostAddress& address);

    TarnRemoteService();
    ~TarnRemoteService();

    bool start(QObject* engine, const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    // The served report folder, empty when none is served (any thread).
    QString reportRoot() const;
    // "tcp://ADDRESS:PORT", where clients find the engine (followed by "/tarn/").
    QString address() const;

private:
    // The served report folder, shared with the server's write notice, which may still
    // run in the engine's thread while the service goes.
    struct Reports
    {
        std::mutex mutex;
        JivRemoteServer* server = nullptr;   // null once the service goes
        QString root;
        // Serves the report folder of the store the engine now uses (its thread).
        void follow(QObject* engine);
    };

    std::unique_ptr<JivRemoteServer> _server;
    std::shared_ptr<Reports> _reports;
};

#endif // TARNREMOTESERVICE_H
