#include "tests/support/tarngui/harnessengine.h"
#include "gui/tarnengineinterface.h"
#include "platform/core/jivclock.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include <QDynamicPropertyChangeEvent>
#include <QRect>
#include <QSizeF>
#include <QTest>

namespace {
HarnessEngine* alive = nullptr;

// A name the real engine would not take fails the running test (or the process, between
// tests): the harness must not hide a misspelt name as a dynamic property.
void refuse(const QByteArray& name, const char* why)
{
    const QByteArray message = "HarnessEngine: \"" + name + "\" " + why + " (gui/tarnengineinterface.h)";
    if (QTest::currentTestFunction())
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    else
        qFatal("%s", message.constData());
}
} // namespace

HarnessEngine::HarnessEngine()
{
    preset("version", QStringLiteral("harness"));
    preset("pixelSize", QSizeF(1.0, 1.0));
    preset("frameRect", QRect(0, 0, 2048, 1));
    preset("digitalOutputStates", QVariantList{0, 0, 0, 0});
    alive = this;
}

HarnessEngine::~HarnessEngine()
{
    if (alive == this)
        alive = nullptr;
}

void HarnessEngine::registerByName()
{
    static const JivSerializationFactory::Template<HarnessEngine, JivSerialization::Void> factory(className());
    static const JivClassInfoRegisterer info("GuiHarness", className(), "JivEngine", 0);
}

HarnessEngine* HarnessEngine::current()
{
    return alive;
}

QDateTime HarnessEngine::time() const
{
    return Jiv::currentDateTimeUtc();
}

void HarnessEngine::preset(const char* name, const QVariant& value)
{
    if (!TarnEngine::findProperty(name)) {
        _refused.append(name);
        refuse(name, "is no property of the engine's client interface");
    }
    _presetting = true;
    // The operation's own setProperty() creates no property; views write through QObject.
    QObject::setProperty(name, value);
    _presetting = false;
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
    if (event->type() == QEvent::DynamicPropertyChange && !_presetting) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        const TarnEngine::Property* row = TarnEngine::findProperty(name.constData());
        if (!row || row->access == TarnEngine::Read) {
            _refused.append(name);
            refuse(name,
                   row ? "is a property the client only reads" : "is no property of the engine's client interface");
        }
        _writes.append({name, property(name.constData())});
    }
    return JivEngine::event(event);
}
