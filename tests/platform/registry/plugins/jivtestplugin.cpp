// A plug-in as the system's plug-ins are: a QObject class with a meta object, its
// registration table (two serializers, factory, class-registry entry) and the entry points.

#include "platform/core/registry/jivplugin.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "tests/platform/registry/plugins/jivtestpluginapi.h"

#include <QObject>

class JivTestPluginObject : public QObject, public JivTestPluginApi
{
    Q_OBJECT
    Q_PROPERTY(int answer READ answer WRITE setAnswer)

public:
    const JivMetaObject* jivMetaObject() const override;
    int answer() const override { return _answer; }
    void setAnswer(int v) override { _answer = v; }

private:
    int _answer = 42;
};

JIV_DEFINE_META_OBJECT(JivTestPluginObject, "JivTestPluginObject", 0)

void jivSerialize(JivGenericOutputArchive& archive, JivTestPluginObject& object, unsigned int)
{
    JivSerialization::saveProperties(archive, &object);
}

void jivSerialize(JivGenericInputArchive& archive, JivTestPluginObject& object, unsigned int)
{
    JivSerialization::loadProperties(archive, object);
}

namespace {
void registerClasses(JivRegistrationTable& table)
{
    table.addClass<JivTestPluginObject>("JivTestPluginObject", "JivTestPluginApi");
}
} // namespace

JIV_PLUGIN("JivTestPlugin", "1.2.3", registerClasses)

#include "jivtestplugin.moc"
