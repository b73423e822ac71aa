#include "gui/application/tarnengineinterface.h"

#include <QObject>
#include <QVariant>

bool TarnEngine::write(QObject* engine, const char* name, const QVariant& value)
{
    if (engine->setProperty(name, value))
        return true;
    return engine->metaObject()->indexOfProperty(name) < 0;
}
