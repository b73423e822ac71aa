/*
 * JivPlugin: what the loader knows of a loaded plug-in; JIV_PLUGIN: how a plug-in says
 * who it is.
 *
 * A plug-in is a shared library that exports two C functions returning static strings,
 * the same pointer on every call:
 *
 *     const char* jiv_get_plugin_name();
 *     const char* jiv_get_plugin_version();
 *
 * and makes its classes known through one registration table (jivregistrationtable.h),
 * filled by one explicit function of the plug-in when the library is loaded and torn
 * down, in reverse order, when it is unloaded. Write once in one source file of the
 * plug-in, at global scope:
 *
 *     JIV_PLUGIN("TarnBasePlugin", QUALON_PLUGIN_VERSION, TarnBase::registerClasses)
 *
 * which defines both functions and the plug-in's table: its first row is the plug-in's
 * class-registry entry ("plugins", name, no superclass, 0), the rest is what
 * registerClasses(JivRegistrationTable&) adds. The table is the plug-in's only static
 * registration object, so the order of registration is the order of the calls in that
 * function, never the order in which static objects happen to be constructed. Keep the
 * registration function out of the entry-point file, so that tests can link the plug-in's
 * classes and fill a table of their own.
 *
 * Build plug-ins with qualon_add_plugin (cmake/Qualon.cmake): it states once the flags
 * without which a plug-in would never really be unloaded.
 */
#ifndef JIVPLUGIN_H
#define JIVPLUGIN_H

#include "platform/core/registry/jivregistrationtable.h"

#include <QString>
#include <QtGlobal>

struct JivPlugin
{
    QString requestedName;   // the name loadPlugin was given
    QString name;            // jiv_get_plugin_name()
    QString version;         // jiv_get_plugin_version()
    QString fileName;        // the library file, canonical
};

#define JIV_PLUGIN(pluginName, pluginVersion, registerClasses)                                  \
    namespace {                                                                                 \
    constexpr char jivPluginNameText[] = pluginName;                                            \
    constexpr char jivPluginVersionText[] = pluginVersion;                                      \
    struct JivPluginRegistrations                                                               \
    {                                                                                           \
        JivRegistrationTable table{jivPluginNameText};                                          \
        JivPluginRegistrations()                                                                \
        {                                                                                       \
            table.addPlugin(jivPluginNameText);                                                 \
            registerClasses(table);                                                             \
        }                                                                                       \
    };                                                                                          \
    const JivPluginRegistrations jivPluginRegistrations;                                        \
    }                                                                                           \
    extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_name() { return jivPluginNameText; }     \
    extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_version() { return jivPluginVersionText; }

#endif // JIVPLUGIN_H
