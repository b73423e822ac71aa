#include "tests/support/tarngui/harnessengine.h"
#include "platform/core/jivclock.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include <QDynamicPropertyChangeEvent>
#include <QRect>
#include <QSizeF>

namespace {
HarnessEngine* alive = nullptr;
}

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
        _writes.append({name, property(name.constData())});
    }
    return JivEngine::event(event);
}
