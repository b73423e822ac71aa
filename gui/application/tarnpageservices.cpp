/*
 * Hands a page the application's services and gives a neutral answer where one is missing. Reads
 * ask the engine connection anew at every call, so no engine or model is kept here. Writes end in
 * told(), which turns a refusal into an operator message by way of tellRefusal() and
 * sendTextMessage().
 */
#include "gui/application/tarnpageservices.h"

#include "gui/application/tarnapplication.h"

TarnPageServices::TarnPageServices(TarnApplication* application)
    : _application(application)
    , _engineConnection(application ? application->engineConnection() : nullptr)
    , _outputAcknowledgement(application ? application->outputAcknowledgement() : nullptr)
    , _classCatalogue(application ? application->classCatalogue() : nullptr)
{
}

TarnApplication* TarnPageServices::application() const
{
    // Held as a plain QObject; the cast is valid because the pointer is filled from a
    // TarnApplication only.
    return static_cast<TarnApplication*>(_application.data());
}

QObject* TarnPageServices::engine() const
{
    return _engineConnection ? _engineConnection->engine() : nullptr;
}

TarnAbstractObservationModel* TarnPageServices::observationModel() const
{
    return _engineConnection ? _engineConnection->model() : nullptr;
}

QSizeF TarnPageServices::pixelSize() const
{
    return _engineConnection ? _engineConnection->pixelSize() : QSizeF(1.0, 1.0);
}

bool TarnPageServices::setPixelSize(const QSizeF& size) const
{
    return _engineConnection && _engineConnection->engine() && told(_engineConnection->setPixelSize(size), QString());
}

bool TarnPageServices::writeEngine(const char* name, const QVariant& value, const QString& what) const
{
    QObject* engine = this->engine();
    return engine && told(TarnEngine::write(engine, name, value), what);
}

bool TarnPageServices::told(const TarnEngine::Written& written, const QString& what) const
{
    // With what "Width" and the reason "too large" the operator reads "Width: too large";
    // setPixelSize() passes no what, so its refusals show the bare reason.
    if (!written)
        tellRefusal(what.isEmpty() ? written.reason : what + QStringLiteral(": ") + written.reason);
    return written.taken;
}

void TarnPageServices::sendTextMessage(const QString& message, int severity, int time) const
{
    if (TarnApplication* app = application())
        app->sendTextMessage(message, severity, time);
}

void TarnPageServices::tellRefusal(const QString& message) const
{
    sendTextMessage(message, refusalSeverity, refusalMessageTime);
}

bool TarnPageServices::checkVisibility(const QString& key) const
{
    TarnApplication* app = application();
    return !app || app->checkVisibility(key);
}
