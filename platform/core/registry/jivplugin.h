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
 * and makes its classes known through static registration objects (serializers,
 * factories, JivClassInfoRegisterer), which run when the library is loaded and are
 * destroyed, in reverse order, when it is unloaded. Write once in one source file of the
 * plug-in, at global scope:
 *
 *     JIV_PLUGIN("TarnBasePlugin", "3.3.0")
 *
 * which defines both functions and enters the plug-in in the class registry as
 * ("plugins", name, no superclass, 0).
 *
 * Build plug-ins with -fno-gnu-unique (GCC): a library holding STB_GNU_UNIQUE symbols
 * (inline statics, which every moc-generated class has) is never really unloaded, so its
 * registrations would outlive the unload.
 */
#ifndef JIVPLUGIN_H
#define JIVPLUGIN_H

#include "platform/core/registry/jivclassinforegisterer.h"

#include <QString>
#include <QtGlobal>

struct JivPlugin
{
    QString requestedName;   // the name loadPlugin was given
    QString name;            // jiv_get_plugin_name()
    QString version;         // jiv_get_plugin_version()
    QString fileName;        // the library file, canonical
};

#define JIV_PLUGIN(pluginName, pluginVersion)                                                   \
    namespace {                                                                                 \
    constexpr char jivPluginNameText[] = pluginName;                                            \
    constexpr char jivPluginVersionText[] = pluginVersion;                                      \
    const JivClassInfoRegisterer jivPluginRegisterer("plugins", jivPluginNameText, nullptr, 0); \
    }                                                                                           \
    extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_name() { return jivPluginNameText; }     \
    extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_version() { return jivPluginVersionText; }

#endif // JIVPLUGIN_H
