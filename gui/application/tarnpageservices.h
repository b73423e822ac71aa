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
#include "gui/application/tarnengineinterface.h"
#include "gui/application/tarngui_global.h"
#include "gui/application/tarnoutputacknowledgement.h"

#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVariant>

class TarnAbstractObservationModel;
class TarnApplication;

class TARNGUI_EXPORT TarnPageServices
{
public:
    // How a refused input is shown (tellRefusal(); a view without services emits the same).
    static constexpr int refusalSeverity = 1;
    static constexpr int refusalMessageTime = 10000;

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

    // The one way a page writes the engine (TarnEngine::write): true when the engine took
    // the value. When it did not, the operator is told why (tellRefusal(), the engine's
    // reason, after what when given: "<what>: <reason>") and false is returned; the page
    // then shows the engine's value again (or, collecting edits until Apply, keeps them).
    // Without an engine nothing is written or told: false.
    bool writeEngine(const char* name, const QVariant& value, const QString& what = QString()) const;

    // What the pages ask most, so that they need not test for the service each time: the
    // engine's pixel size ((1, 1) without an engine), set with the product width that
    // follows from it, written as writeEngine() writes (false without an engine); an
    // operator message of a severity shown for time ms (dropped without an application);
    // an input refused, by the page or by the engine (a warning for 10 s); whether the
    // configuration file's [pagesVisibility] shows a part of a page (shown without an
    // application).
    QSizeF pixelSize() const;
    bool setPixelSize(const QSizeF& size) const;
    void sendTextMessage(const QString& message, int severity, int time) const;
    void tellRefusal(const QString& message) const;
    bool checkVisibility(const QString& key) const;

private:
    bool told(const TarnEngine::Written& written, const QString& what) const;

    QPointer<QObject> _application;
    QPointer<TarnEngineConnection> _engineConnection;
    QPointer<TarnOutputAcknowledgement> _outputAcknowledgement;
    QPointer<TarnClassCatalogue> _classCatalogue;
};

#endif // TARNPAGESERVICES_H
