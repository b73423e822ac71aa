// The process set-up of the engine's tests: the processing plug-in and the framework
// plug-in loaded by name from the build's plug-in folder (as a host loads them), and the
// test camera EngineTestDriver registered as a driver class. Every operation of the graph
// is the real one: a class that a plug-in fails to register makes engine creation fail.
//
//     EngineTestEnvironment::setUp();             // once, in initTestCase()
//
// Registrations made here live until the process ends.
#ifndef ENGINETESTENVIRONMENT_H
#define ENGINETESTENVIRONMENT_H

#include "tests/engine/enginetestdriver.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/keel/jivengine.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializer.h"

#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <type_traits>
#include <vector>

// The archive form of a test class: a version word and the property list.
template<typename T, typename Archive>
class EngineTestSerializer : public JivSerializer<Archive>
{
public:
    explicit EngineTestSerializer(const char* className) : JivSerializer<Archive>(className) {}

    void serialize(Archive& archive, void* object, unsigned int) const override
    {
        T* typed = static_cast<T*>(object);
        if constexpr (std::is_same_v<Archive, JivGenericOutputArchive>) {
            archive.writeUInt32(0);
            JivSerialization::saveProperties(archive, typed, "EngineTests");
        } else {
            if (archive.formatVersion() > 0)
                archive.readUInt32();
            JivSerialization::loadProperties(archive, *typed, "EngineTests");
        }
    }
};

class EngineTestRegistrationBase
{
public:
    virtual ~EngineTestRegistrationBase() = default;
};

template<typename T>
class EngineTestRegistration : public EngineTestRegistrationBase
{
public:
    EngineTestRegistration(const char* className, const char* superClassName)
        : _in(className), _out(className), _factory(className), _info("EngineTests", className, superClassName, 0)
    {
    }

private:
    EngineTestSerializer<T, JivGenericInputArchive> _in;
    EngineTestSerializer<T, JivGenericOutputArchive> _out;
    JivSerializationFactory::Template<T, JivSerialization::Void> _factory;
    JivClassInfoRegisterer _info;
};

class EngineTestEnvironment
{
public:
    static void setUp()
    {
        static bool done = false;
        if (done)
            return;
        done = true;
        const QString plugins = qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/plugins/");
        JivEngine::loadPlugin(plugins + QStringLiteral("libtarnbase.so"));
        JivEngine::loadPlugin(plugins + QStringLiteral("libjivops.so"));
        registerClass<EngineTestDriver>("EngineTestDriver", "JivCameraDriver");
    }

    // Registers a test class of this process under className (for the archive too).
    template<typename T>
    static void registerClass(const char* className, const char* superClassName)
    {
        registrations().push_back(std::make_unique<EngineTestRegistration<T>>(className, superClassName));
    }

private:
    static std::vector<std::unique_ptr<EngineTestRegistrationBase>>& registrations()
    {
        static std::vector<std::unique_ptr<EngineTestRegistrationBase>> list;
        return list;
    }
};

#endif // ENGINETESTENVIRONMENT_H
