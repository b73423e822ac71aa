/*
 * HarnessEngine: an in-process engine for GUI tests. The application connects to it by
 * its class name ("HarnessEngine") as to any local engine; views then read and write it
 * by property name, connect to its signals and call its slots, as they do with the
 * inspection engine.
 *
 * What it offers: the properties the application reads on connecting ("version",
 * "pixelSize", "frameRect", "digitalOutputStates", "defectRuleClassifier"; "time" is
 * the layer clock), preset with plain values that a test may replace with preset(); the
 * signals observation(JivVariant), digitalOutputStates(QVariantList) and
 * image(JivVariant), sent on demand by the emit functions; the slots generateUniqueId()
 * (1, 2, ...) and setDigitalOutputState(int, bool), whose calls are recorded.
 *
 * Names: only those of the engine's client interface (gui/tarnengineinterface.h). A
 * preset or a write of another name, or a write of a property the client only reads, is
 * refused: the running test fails (outside a test function the process stops) and the
 * name is kept in refused(); the value is still taken, so the test goes on.
 *
 * Property writes: every QObject::setProperty() by name of an undeclared property (what
 * views do through the application's QObject pointer) is kept in writes(), in order and
 * with its value; preset() is not logged. The operation's own setProperty() creates no
 * property, so a write through a JivOperation pointer to an unknown name is refused. Qt sends no event for a
 * write of the value a property already holds, so such a write is not logged; writing
 * an invalid value removes the property and is logged.
 *
 * Life cycle: made and deleted by the application (connect and disconnect); current() is
 * the engine alive now, or null. registerByName() enters the class in the registry once
 * per process (the fixture does it). Thread: GUI thread only.
 */
#ifndef HARNESSENGINE_H
#define HARNESSENGINE_H

#include "platform/core/jivvariant.h"
#include "platform/keel/jivengine.h"
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QVariant>

class HarnessEngine : public JivEngine
{
    Q_OBJECT
    Q_PROPERTY(QDateTime time READ time)

public:
    using PropertyWrite = QPair<QByteArray, QVariant>;

    HarnessEngine();
    ~HarnessEngine() override;

    static const char* className() { return "HarnessEngine"; }
    static void registerByName();
    static HarnessEngine* current();

    QDateTime time() const;

    void preset(const char* name, const QVariant& value);
    QList<PropertyWrite> writes() const { return _writes; }
    // The values written to name, oldest first.
    QVariantList writesOf(const QByteArray& name) const;
    void clearWrites() { _writes.clear(); }
    QList<QByteArray> refused() const { return _refused; }
    QList<QPair<int, bool>> outputCalls() const { return _outputCalls; }

    void emitImage(const JivVariant& value) { emit image(value); }
    void emitObservation(const JivVariant& value) { emit observation(value); }
    void emitOutputStates(const QVariantList& states) { emit digitalOutputStates(states); }

public slots:
    int generateUniqueId() { return ++_lastId; }
    void setDigitalOutputState(int channel, bool value) { _outputCalls.append({channel, value}); }

signals:
    void image(JivVariant image);
    void observation(JivVariant observation);
    void digitalOutputStates(QVariantList states);

protected:
    bool event(QEvent* event) override;

private:
    QList<PropertyWrite> _writes;
    QList<QByteArray> _refused;
    QList<QPair<int, bool>> _outputCalls;
    bool _presetting = false;
    int _lastId = 0;
};

#endif // HARNESSENGINE_H
