/*
 * JivRegistrationTable: everything one plug-in makes known by name, held in one table
 * and taken back in one teardown.
 *
 * Concept: a plug-in lists its classes in one explicit registration function,
 *
 *     void JivOps::registerClasses(JivRegistrationTable& table)
 *     {
 *         table.setModule("JivOps");
 *         table.addClass<JivPisoOperation>("JivPisoOperation", "JivOperation");
 *         ...
 *     }
 *
 * and names it once in JIV_PLUGIN (jivplugin.h), which owns the plug-in's only table. A
 * row registers, in this order,
 *
 *   addClass<T>        input-archive serializer, output-archive serializer, default
 *                      factory, class-registry entry (module, class name, superclass, 0)
 *   addPropertyClass<T> the same for a class stored as its versioned property list
 *                      (JivPropertyForm), which needs no archive code of its own
 *   addLoadedClass<T>  first the input-archive factory (T(JivSerialization::Void()), for a
 *                      class an archive fills), then what addClass registers
 *   addCreatable<T>    default factory and class-registry entry only, for a class that is
 *                      made by name but never archived (the client's pages)
 *   addPlugin          the plug-in's own class-registry entry ("plugins", name, null, 0)
 *   add<R>(args...)    any other registration object R, constructed from args
 *
 * Life cycle: rows live from the call that adds them until teardown() or the table's
 * destruction, which remove them in the reverse order of adding: the class-registry entry
 * of a class goes before its factories, so no lookup finds a class that can no longer be
 * made, and the plug-in's entry goes last. Nothing depends on the order in which the
 * compiler constructs static objects: the table is the plug-in's one static object and
 * the order is the order of the calls.
 *
 * Class names, superclass names and the module are borrowed, not copied: pass string
 * literals or other static storage of the registering library.
 *
 * Thread safety: filled and torn down in the thread that loads or unloads the plug-in
 * (or a test's main thread), while no other thread looks names up.
 */
#ifndef JIVREGISTRATIONTABLE_H
#define JIVREGISTRATIONTABLE_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserializer.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"

#include <memory>
#include <utility>
#include <vector>

class JIVCORE_EXPORT JivRegistrationTable
{
public:
    // module: the module of the class-registry entries that addClass makes.
    explicit JivRegistrationTable(const char* module);
    // A table filled by a plug-in's registration function, as a test that links the
    // plug-in's classes has them known by name.
    using Fill = void (*)(JivRegistrationTable&);
    JivRegistrationTable(const char* module, Fill fill);
    ~JivRegistrationTable();

    JivRegistrationTable(const JivRegistrationTable&) = delete;
    JivRegistrationTable& operator=(const JivRegistrationTable&) = delete;

    const char* module() const { return _module; }
    // For the rows that follow; the plug-in's own entry keeps its name.
    void setModule(const char* module) { _module = module; }

    template<typename R, typename... Args>
    void add(Args&&... args)
    {
        append(std::make_unique<Row<R>>(std::forward<Args>(args)...));
    }

    template<typename T>
    void addClass(const char* className, const char* superClassName)
    {
        add<JivSerializerTemplate<JivGenericInputArchive, T>>(className);
        add<JivSerializerTemplate<JivGenericOutputArchive, T>>(className);
        addFactoryAndEntry<T>(className, superClassName);
    }

    template<typename T>
    void addPropertyClass(const char* className, const char* superClassName, JivPropertyForm form)
    {
        add<JivPropertySerializer<JivGenericInputArchive, T>>(className, form);
        add<JivPropertySerializer<JivGenericOutputArchive, T>>(className, form);
        addFactoryAndEntry<T>(className, superClassName);
    }

    template<typename T>
    void addLoadedClass(const char* className, const char* superClassName)
    {
        add<JivSerializationFactory::Template<T, JivGenericInputArchive>>(className);
        addClass<T>(className, superClassName);
    }

    template<typename T>
    void addCreatable(const char* className, const char* superClassName)
    {
        addFactoryAndEntry<T>(className, superClassName);
    }

    void addPlugin(const char* pluginName);

    // Removes every row, the last added first; the table may be filled again.
    void teardown();
    int size() const { return int(_rows.size()); }

private:
    struct RowBase
    {
        virtual ~RowBase();
    };
    template<typename R>
    struct Row final : RowBase
    {
        template<typename... Args>
        explicit Row(Args&&... args) : registration(std::forward<Args>(args)...) {}
        R registration;
    };

    template<typename T>
    void addFactoryAndEntry(const char* className, const char* superClassName)
    {
        add<JivSerializationFactory::Template<T, JivSerialization::Void>>(className);
        add<JivClassInfoRegisterer>(_module, className, superClassName, 0);
    }

    void append(std::unique_ptr<RowBase> row);

    const char* _module;
    std::vector<std::unique_ptr<RowBase>> _rows;
};

#endif // JIVREGISTRATIONTABLE_H
