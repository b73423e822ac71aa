/*
 * JivPluginLoader: loads and unloads plug-ins by name.
 *
 * Finding the file: a name that is a path (contains "/") is used as written. Any other
 * name is looked for, in this order, as <base>/plugins/<name>, <base>/plugins/lib<name>.so,
 * <exe>/<name> and <exe>/lib<name>.so, where <base> is Jiv::applicationBasePath() and <exe>
 * the executable's folder; the first file that exists is loaded.
 *
 * Loading runs the library's static registrations. A library that cannot be loaded, or
 * that lacks jiv_get_plugin_name or jiv_get_plugin_version, throws JivLoadException whose
 * message carries the loader's reason (a library without its entry points is unloaded
 * again). A library already loaded through this loader (by the same name or the same
 * file) is not loaded again; one that the dynamic linker already mapped (because another
 * library links it) is recognised by the linker and not initialised twice.
 *
 * Unloading destroys the library's registrations in the reverse order of their creation;
 * unloadAll() unloads the plug-ins in the reverse order of loading. Qt meta types and
 * JivVariant tables are never registered by plug-ins, so nothing dangles.
 *
 * Thread safety: all functions may be called from any thread; they are serialised by one
 * lock. Unloading a plug-in while objects of its classes exist is the caller's error.
 */
#ifndef JIVPLUGINLOADER_H
#define JIVPLUGINLOADER_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/registry/jivplugin.h"

#include <QList>
#include <QString>
#include <QStringList>

class JIVCORE_EXPORT JivPluginLoader
{
public:
    // Loads the plug-in, or finds it loaded already; throws JivLoadException.
    static JivPlugin load(const QString& name);
    // Unloads a plug-in loaded by this loader (by requested name, plug-in name or file);
    // false when there is none or the library refused to unload.
    static bool unload(const QString& name);
    // Unloads every plug-in, the last loaded first.
    static void unloadAll();
    static QList<JivPlugin> loadedPlugins();
    // The files tried for a name, in search order.
    static QStringList candidateFiles(const QString& name);
};

#endif // JIVPLUGINLOADER_H
