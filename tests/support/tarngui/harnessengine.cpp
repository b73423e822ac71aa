/*
 * Stands in for an engine in tests: it holds property values in _values, logs clients' writes in
 * _writes and fails on request. Setters of declared properties store their value themselves,
 * mostly through write(); properties the class does not declare arrive in event() after Qt has
 * stored them. write() and event() both consult _refusals, and both let values pass unrecorded
 * while _presetting is set, which marks the test's own preset(). Engines enter themselves in
 * aliveEngines, so that a test can reach one it did not create.
 */
#include "tests/support/tarngui/harnessengine.h"
#include "gui/application/tarnengineinterface.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivrefusal.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include <QDynamicPropertyChangeEvent>
#include <QMetaProperty>
#include <QRect>
#include <QSizeF>
#include <QTest>

namespace {
// In order of construction, newest last. The pointers own nothing; the constructor and destructor
// keep the list in step.
QList<HarnessEngine*> aliveEngines;

// A name the real engine would not take fails the running test (or the process, between
// tests): the harness must not hide a misspelt name as a dynamic property.
void refuse(const QByteArray& name, const char* why)
{
    const QByteArray message = "HarnessEngine: \"" + name + "\" " + why + " (gui/application/tarnengineinterface.h)";
    // qFail() only records the failure and returns, so the caller goes on; qFatal() ends the
    // process.
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qFatal("%s", message.constData());
}
} // namespace

HarnessEngine::Presets& HarnessEngine::presets()
{
    static Presets values;
    return values;
}

HarnessEngine::HarnessEngine() : _values(presets())
{
    aliveEngines.append(this);
}

HarnessEngine::~HarnessEngine()
{
    aliveEngines.removeOne(this);
}

void HarnessEngine::registerByName()
{
    // Static locals, so that repeated calls construct each registration only once.
    static const JivSerializationFactory::Template<HarnessEngine, JivSerialization::Void> factory(className());
    static const JivClassInfoRegisterer info("GuiHarness", className(), "JivEngine", 0);
}

HarnessEngine* HarnessEngine::current()
{
    return aliveEngines.isEmpty() ? nullptr : aliveEngines.last();
}

int HarnessEngine::aliveCount()
{
    return int(aliveEngines.size());
}

template<typename T>
void HarnessEngine::write(const char* name, T& field, const T& value)
{
    // An unchanged value is neither refused nor recorded: the same size written twice leaves one
    // entry in _writes.
    if (field == value)
        return;
    // A refused write leaves the field as it was, so unlike in event() nothing has to be put back.
    if (const auto refusal = _refusals.constFind(QByteArray(name)); refusal != _refusals.constEnd() && !_presetting) {
        JivRefusal::refuse("GuiHarness", refusal->reason);
        return;
    }
    field = value;
    if (!_presetting)
        _writes.append({QByteArray(name), QVariant::fromValue(value)});
}

void HarnessEngine::setDatabaseUri(const QString& uri)
{
    write("databaseUri", _values.databaseUri, uri);
}

void HarnessEngine::setPixelSize(const QSizeF& size)
{
    write("pixelSize", _values.pixelSize, size);
}

void HarnessEngine::setFrameRect(const QRect& rect)
{
    write("frameRect", _values.frameRect, rect);
}

TarnRuleClassifier HarnessEngine::defectRuleClassifier() const
{
    // As a remote engine's property read fails when the channel does.
    if (_values.failClassifierRead)
        throw JivException(QStringLiteral("The classifier cannot be read."));
    return _values.classifier;
}

void HarnessEngine::setDefectRuleClassifier(const TarnRuleClassifier& classifier)
{
    // Classifiers compare by identity of their rules: every write counts.
    _values.classifier = classifier;
    if (!_presetting)
        _writes.append({QByteArrayLiteral("defectRuleClassifier"), QVariant::fromValue(classifier)});
}

QDateTime HarnessEngine::time() const
{
    // clockAhead is in milliseconds: 5000 gives a time five seconds ahead of the clock, a negative
    // value one behind it.
    return _values.invalidTime ? QDateTime() : Jiv::currentDateTimeUtc().addMSecs(_values.clockAhead);
}

void HarnessEngine::emitOutputStates(const QVariantList& states)
{
    // Stored before the signal goes out, so that _values is up to date while the slots run.
    _values.outputStates = states;
    emit digitalOutputStates(states);
}

void HarnessEngine::check(bool reset)
{
    // Thrown before the base class is called, so none of its check has run.
    if (_values.failExecute)
        throw JivExecutionException(QStringLiteral("The test engine refuses to start."));
    JivEngine::check(reset);
}

void HarnessEngine::preset(const char* name, const QVariant& value)
{
    if (!TarnEngine::findProperty(name)) {
        _refused.append(name);
        refuse(name, "is no property of the engine's client interface");
    }
    _presetting = true;
    // The operation's own setProperty() creates no property; views write through QObject.
    const int index = metaObject()->indexOfProperty(name);
    // Two names go straight into _values. Of the rest, names the class does not declare (index
    // below 0) become dynamic properties, and declared ones go through their setter. When that
    // write fails, as with a text for a QRect property, a default value of the declared type is
    // written instead.
    if (QByteArrayView(name) == "digitalOutputStates")
        _values.outputStates = value.toList();
    else if (QByteArrayView(name) == "version")
        _values.version = value.toString();
    else if (index < 0)
        QObject::setProperty(name, value);
    else if (!metaObject()->property(index).write(this, value))
        // A value the declared type cannot hold reads as what a reader makes of it: none.
        metaObject()->property(index).write(this, QVariant(metaObject()->property(index).metaType()));
    _presetting = false;
}

void HarnessEngine::refuseWrites(const QByteArray& name, const QString& reason)
{
    // The present value is kept for event() to restore, so a preset() that should survive a
    // refusal has to come before this call. A second call for the same name replaces both reason
    // and value.
    _refusals.insert(name, {reason, property(name.constData())});
}

QVariantList HarnessEngine::writesOf(const QByteArray& name) const
{
    QVariantList values;
    for (const PropertyWrite& write : _writes) {
        if (write.first == name)
            values.append(write.second);
    }
    return values;
}

bool HarnessEngine::event(QEvent* event)
{
    // Qt sends this event when setProperty() has changed a property the class does not declare, so
    // it catches writes that no setter sees.
    if (event->type() == QEvent::DynamicPropertyChange && !_presetting) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        const TarnEngine::Property* row = TarnEngine::findProperty(name.constData());
        if (!row || row->access == TarnEngine::Read) {
            _refused.append(name);
            refuse(name,
                   row ? "is a property the client only reads" : "is no property of the engine's client interface");
        }
        if (const auto refusal = _refusals.constFind(name); refusal != _refusals.constEnd()) {
            // Qt has stored the value already: the one kept goes back.
            _presetting = true;
            // This sends another change event at once; _presetting lets it pass instead of being
            // refused again. An invalid kept value, from a property that did not exist before,
            // removes the property.
            QObject::setProperty(name.constData(), refusal->kept);
            _presetting = false;
            JivRefusal::refuse("GuiHarness", refusal->reason);
            return JivEngine::event(event);
        }
        // The event carries only the name, so the value is read back from the property.
        _writes.append({name, property(name.constData())});
    }
    return JivEngine::event(event);
}
