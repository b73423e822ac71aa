// A plug-in as the system's plug-ins are: a QObject class with a meta object, its two
// serializers, its factory and its class-registry entry, and the plug-in entry points.

#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivmetaobject.h"
#include "platform/core/registry/jivplugin.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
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

constexpr char className[] = "JivTestPluginObject";

// The system's order: input serializer, output serializer, factory, class-registry entry.
const JivSerializerTemplate<JivGenericInputArchive, JivTestPluginObject> objectIn(className);
const JivSerializerTemplate<JivGenericOutputArchive, JivTestPluginObject> objectOut(className);
const JivSerializationFactory::Template<JivTestPluginObject, JivSerialization::Void> objectFactory(className);
const JivClassInfoRegisterer objectInfo("JivTestPlugin", className, "JivTestPluginApi", 0);

} // namespace

JIV_PLUGIN("JivTestPlugin", "1.2.3")

#include "jivtestplugin.moc"
