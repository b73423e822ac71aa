// GuiTestEngine: the smallest engine a client can connect to, registered by class name
// in the test program. What it reports (time, output states, classifier, geometry, store)
// is set by the test through its static fields before and during a connection; the
// digital output calls it receives are recorded.
#ifndef GUITESTENGINE_H
#define GUITESTENGINE_H

#include "core/classification/tarnruleclassifier.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/keel/jivengine.h"

#include <QDateTime>
#include <QPair>
#include <QRect>
#include <QSizeF>
#include <QVariantList>

class GuiTestEngine : public JivEngine
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString databaseUri READ databaseUri WRITE setDatabaseUri)
    Q_PROPERTY(qint64 clockAhead READ clockAhead WRITE setClockAhead)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(QRect frameRect READ frameRect)
    Q_PROPERTY(QVariantList digitalOutputStates READ digitalOutputStates)
    Q_PROPERTY(TarnRuleClassifier defectRuleClassifier READ defectRuleClassifier)
    Q_PROPERTY(QDateTime time READ time)

public:
    struct Settings
    {
        qint64 ahead = 0;           // milliseconds the engine's clock is ahead of the layer clock
        bool invalidTime = false;
        QVariantList states{0, 0, 0};
        TarnRuleClassifier classifier;
        QRect frame{0, 0, 2048, 1};
        QSizeF pixel{0.5, 0.25};
        QString databaseUri;
        bool failExecute = false;
        bool failClassifierRead = false;
    };
    static Settings& settings()
    {
        static Settings s;
        return s;
    }
    static QList<QPair<int, bool>>& outputCalls()
    {
        static QList<QPair<int, bool>> calls;
        return calls;
    }
    static int& alive()
    {
        static int count = 0;
        return count;
    }

    GuiTestEngine() { ++alive(); }
    ~GuiTestEngine() override { --alive(); }

    QString version() const { return QStringLiteral("9.8.7"); }
    QString databaseUri() const { return settings().databaseUri; }
    void setDatabaseUri(const QString& uri) { settings().databaseUri = uri; }
    qint64 clockAhead() const { return settings().ahead; }
    void setClockAhead(qint64 ms) { settings().ahead = ms; }
    QSizeF pixelSize() const { return settings().pixel; }
    void setPixelSize(const QSizeF& size) { settings().pixel = size; }
    QRect frameRect() const { return settings().frame; }
    QVariantList digitalOutputStates() const { return settings().states; }
    TarnRuleClassifier defectRuleClassifier() const
    {
        // As a remote engine's property read fails when the channel does.
        if (settings().failClassifierRead)
            throw JivException(QStringLiteral("The classifier cannot be read."));
        return settings().classifier;
    }
    QDateTime time() const
    {
        return settings().invalidTime ? QDateTime() : Jiv::currentDateTimeUtc().addMSecs(settings().ahead);
    }

    void check(bool reset) override
    {
        if (settings().failExecute)
            throw JivExecutionException(QStringLiteral("The test engine refuses to start."));
        JivEngine::check(reset);
    }

signals:
    void observation(JivVariant defect);
    void digitalOutputStates(QVariantList states);

public slots:
    void setDigitalOutputState(int channel, bool value) { outputCalls().append({channel, value}); }
    // What a running engine does by itself; a test (or a remote client) asks for it.
    void sendStates() { emit digitalOutputStates(settings().states); }
    void sendStatesOf(QVariantList states)
    {
        settings().states = states;
        emit digitalOutputStates(states);
    }
    void sendObservation(JivVariant observation) { emit this->observation(observation); }
};

inline const JivSerializationFactory::Template<GuiTestEngine, JivSerialization::Void> guiTestEngineFactory("GuiTestEngine");
inline const JivClassInfoRegisterer guiTestEngineInfo("GuiTests", "GuiTestEngine", "JivEngine", 0);

#endif // GUITESTENGINE_H
