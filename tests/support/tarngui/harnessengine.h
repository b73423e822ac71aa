/*
 * HarnessEngine: the one engine double of the GUI tests. The application connects to it by
 * its class name ("HarnessEngine") as to any local engine, or through an engine server
 * that serves it (the application's remote tests); views then read and write it by
 * property name, connect to its signals and call its slots, as they do with the
 * inspection engine.
 *
 * Declared properties: what the application reads on connecting ("version",
 * "databaseUri", "pixelSize", "frameRect", "digitalOutputStates", "defectRuleClassifier",
 * "time", the layer clock plus "clockAhead"), so that a remote proxy mirrors them too.
 * Every new engine starts from presets() (a process-wide value, since the application
 * makes the engine by name), which also hold the special cases: an engine that does not
 * start, one whose classifier cannot be read, one without a valid time, one whose clock
 * is ahead. preset() replaces a value of the engine alive now.
 *
 * Signals observation(JivVariant), digitalOutputStates(QVariantList) and
 * image(JivVariant), sent on demand by the emit slots; the slots generateUniqueId()
 * (1, 2, ...) and setDigitalOutputState(int, bool), whose calls are recorded.
 *
 * Names: only those of the engine's client interface (gui/application/tarnengineinterface.h). A
 * preset or a write of another name, or a write of a property the client only reads, is
 * refused: the running test fails (outside a test function the process stops) and the
 * name is kept in refused(); the value is still taken, so the test goes on.
 *
 * Property writes: every write by name (what views do through the application's QObject
 * pointer) that changes a value is kept in writes(), in order and with its value;
 * preset() is not logged. Undeclared names become dynamic properties; Qt sends no event
 * for a write of the value a property already holds, so such a write is not logged (nor
 * is one of a declared property's own value); writing an invalid value removes a
 * dynamic property and is logged. refuseWrites() makes the engine refuse every later
 * write of a name as a real engine's setter refuses a value it cannot mean: it keeps its
 * value, says why through JivRefusal (so the client's write path hears the reason) and
 * logs nothing in writes(). The operation's own setProperty() creates no
 * property, so a write through a JivOperation pointer to an unknown name is refused.
 *
 * Life cycle: made and deleted by the application (connect and disconnect); current() is
 * the engine made last and alive, aliveCount() how many live. registerByName() enters the
 * class in the registry once per process (the fixture does it). Thread: GUI thread only.
 */
#ifndef HARNESSENGINE_H
#define HARNESSENGINE_H

#include "core/classification/tarnruleclassifier.h"
#include "platform/core/jivvariant.h"
#include "platform/keel/jivengine.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRect>
#include <QSizeF>
#include <QVariant>

class HarnessEngine : public JivEngine
{
    Q_OBJECT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString databaseUri READ databaseUri WRITE setDatabaseUri)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(QRect frameRect READ frameRect WRITE setFrameRect)
    Q_PROPERTY(QVariantList digitalOutputStates READ digitalOutputStates)
    Q_PROPERTY(TarnRuleClassifier defectRuleClassifier READ defectRuleClassifier WRITE setDefectRuleClassifier)
    Q_PROPERTY(QDateTime time READ time)
    Q_PROPERTY(qint64 clockAhead READ clockAhead WRITE setClockAhead)

public:
    using PropertyWrite = QPair<QByteArray, QVariant>;

    struct Presets
    {
        QString version = QStringLiteral("harness");
        QString databaseUri;
        QSizeF pixelSize{1.0, 1.0};
        QRect frameRect{0, 0, 2048, 1};
        QVariantList outputStates{0, 0, 0, 0};
        TarnRuleClassifier classifier;
        qint64 clockAhead = 0;     // milliseconds the engine's clock is ahead of the layer clock
        bool invalidTime = false;  // "time" reads as an invalid date and time
        bool failExecute = false;  // the engine does not start
        bool failClassifierRead = false; // reading "defectRuleClassifier" throws, as a failed remote read
    };
    // What every engine made from now on starts with.
    static Presets& presets();
    // This engine's own values (a special case switched on while connected).
    Presets& values() { return _values; }

    HarnessEngine();
    ~HarnessEngine() override;

    static const char* className() { return "HarnessEngine"; }
    static void registerByName();
    static HarnessEngine* current();
    static int aliveCount();

    QString version() const { return _values.version; }
    QString databaseUri() const { return _values.databaseUri; }
    void setDatabaseUri(const QString& uri);
    QSizeF pixelSize() const { return _values.pixelSize; }
    void setPixelSize(const QSizeF& size);
    QRect frameRect() const { return _values.frameRect; }
    void setFrameRect(const QRect& rect);
    QVariantList digitalOutputStates() const { return _values.outputStates; }
    TarnRuleClassifier defectRuleClassifier() const;
    void setDefectRuleClassifier(const TarnRuleClassifier& classifier);
    QDateTime time() const;
    qint64 clockAhead() const { return _values.clockAhead; }
    void setClockAhead(qint64 milliseconds) { _values.clockAhead = milliseconds; }

    void preset(const char* name, const QVariant& value);
    QList<PropertyWrite> writes() const { return _writes; }
    // The values written to name, oldest first.
    QVariantList writesOf(const QByteArray& name) const;
    void clearWrites() { _writes.clear(); }
    // From now on every write of name is refused with reason; the value stays as it is now.
    void refuseWrites(const QByteArray& name, const QString& reason);
    QList<QByteArray> refused() const { return _refused; }
    QList<QPair<int, bool>> outputCalls() const { return _outputCalls; }

    void check(bool reset) override;

public slots:
    int generateUniqueId() { return ++_lastId; }
    void setDigitalOutputState(int channel, bool value) { _outputCalls.append({channel, value}); }

    void emitImage(const JivVariant& value) { emit image(value); }
    void emitObservation(const JivVariant& value) { emit observation(value); }
    // The states become the engine's own ("digitalOutputStates") and are sent.
    void emitOutputStates(const QVariantList& states);
    // Sends the states the engine has, as a running engine does by itself.
    void emitCurrentOutputStates() { emit digitalOutputStates(_values.outputStates); }

signals:
    void image(JivVariant image);
    void observation(JivVariant observation);
    void digitalOutputStates(QVariantList states);

protected:
    bool event(QEvent* event) override;

private:
    // Logs a write of a declared property that changes its value.
    template<typename T>
    void write(const char* name, T& field, const T& value);

    Presets _values;
    QList<PropertyWrite> _writes;
    QList<QByteArray> _refused;
    QList<QPair<int, bool>> _outputCalls;
    bool _presetting = false;
    struct Refusal
    {
        QString reason;
        QVariant kept;
    };
    QHash<QByteArray, Refusal> _refusals;
    int _lastId = 0;
};

#endif // HARNESSENGINE_H
