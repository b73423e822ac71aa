/*
 * TarnPageServices: what a page of the client is handed when it is made: the engine
 * connection (the engine and its model), the output acknowledgement, the class catalogue,
 * and the application for what stays its own (the language, operator messages, the
 * configuration's visibility switches, product exports, the defect display).
 *
 * Concept: the composition root (the client program, a test) forms the value from the
 * application and hands it to the page's constructor, which reads the engine there as it
 * always did; the page passes on to its widgets the single services they take by setter.
 * Nothing below the composition root looks the application up.
 *
 * A value of guarded pointers: each member reads null when it was not given or has gone
 * (the application deletes the engine and the model when the connection is lost). A
 * default value is no services at all: a page made with it shows nothing of an engine
 * and writes nothing.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNPAGESERVICES_H
#define TARNPAGESERVICES_H

#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/application/tarngui_global.h"
#include "gui/application/tarnoutputacknowledgement.h"

#include <QPointer>
#include <QSizeF>
#include <QString>

class TarnAbstractObservationModel;
class TarnApplication;

class TARNGUI_EXPORT TarnPageServices
{
public:
    TarnPageServices() = default;
    // Every service the application owns.
    explicit TarnPageServices(TarnApplication* application);

    TarnApplication* application() const;
    TarnEngineConnection* engineConnection() const { return _engineConnection; }
    TarnOutputAcknowledgement* outputAcknowledgement() const { return _outputAcknowledgement; }
    TarnClassCatalogue* classCatalogue() const { return _classCatalogue; }

    // The connection's engine and model now, or null.
    QObject* engine() const;
    TarnAbstractObservationModel* observationModel() const;

    // What the pages ask most, so that they need not test for the service each time: the
    // engine's pixel size ((1, 1) without an engine), set with the product width that
    // follows from it (nothing without an engine); an operator message of a severity
    // shown for time ms (dropped without an application); whether the configuration
    // file's [pagesVisibility] shows a part of a page (shown without an application).
    QSizeF pixelSize() const;
    void setPixelSize(const QSizeF& size) const;
    void sendTextMessage(const QString& message, int severity, int time) const;
    bool checkVisibility(const QString& key) const;

private:
    QPointer<QObject> _application;
    QPointer<TarnEngineConnection> _engineConnection;
    QPointer<TarnOutputAcknowledgement> _outputAcknowledgement;
    QPointer<TarnClassCatalogue> _classCatalogue;
};

#endif // TARNPAGESERVICES_H
