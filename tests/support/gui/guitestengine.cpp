/*
 * Logs property writes by catching the change events that Qt sends for dynamic properties.
 */
#include "tests/support/gui/guitestengine.h"
#include <QDynamicPropertyChangeEvent>

GuiTestEngine::GuiTestEngine(QObject* parent) : QObject(parent) {}

GuiTestEngine::~GuiTestEngine() = default;

void GuiTestEngine::preset(const char* name, const QVariant& value)
{
    // A plain flag is enough because setProperty() delivers its event before it returns.
    _presetting = true;
    setProperty(name, value);
    _presetting = false;
}

QVariantList GuiTestEngine::writesOf(const QByteArray& name) const
{
    QVariantList values;
    for (const PropertyWrite& write : _writes) {
        if (write.first == name)
            values.append(write.second);
    }
    return values;
}

bool GuiTestEngine::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange && !_presetting) {
        // The event carries only the name; the new value is already stored, so property() reads
        // it.
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
        _writes.append({name, property(name.constData())});
    }
    return QObject::event(event);
}
