/*
 * Wraps a TarnLocalPeer, which does the instance check and the messaging, and passes the peer's
 * incoming messages on as a signal of the application.
 */
#include "gui/application/tarnsingleapplication.h"

#include "gui/application/tarnlocalpeer.h"

#include <unistd.h>

namespace {

QString instanceId()
{
    // A program /opt/map/client run by user 1000 gets the id "/opt/map/client/1000".
    return QCoreApplication::applicationFilePath() + QLatin1Char('/') + QString::number(::getuid());
}

} // namespace

TarnSingleApplication::TarnSingleApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // applicationFilePath() needs a constructed application, so the id is formed only here; as a
    // child the peer is deleted with the application.
    _pPeer = new TarnLocalPeer(instanceId(), this);
    connect(_pPeer, &TarnLocalPeer::messageReceived, this, &TarnSingleApplication::messageReceived);
}

TarnSingleApplication::~TarnSingleApplication() = default;

bool TarnSingleApplication::isRunning()
{
    return _pPeer->isClient();
}

bool TarnSingleApplication::sendMessage(const QString& message, int timeout)
{
    return _pPeer->sendMessage(message, timeout);
}

QString TarnSingleApplication::id() const
{
    return _pPeer->id();
}
