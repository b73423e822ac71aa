/*
 * Keeps a process-wide list of loaded plug-in libraries, guarded by one lock. Loading looks in the
 * list by name, searches the candidate files, looks again by canonical path, and only then opens
 * the library and asks its two entry points who it is. Unloading takes the record out of the list
 * before it closes the library, because code that runs in the library may come back into the
 * loader on the same thread.
 */
#include "platform/core/registry/jivpluginloader.h"

#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivexception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <memory>
#include <vector>
#include <mutex>

namespace {

struct Loaded
{
    JivPlugin plugin;
    // Destroying a QLibrary does not unload the library, so whoever drops a record must call
    // unload() explicitly.
    std::unique_ptr<QLibrary> library;
};

struct State
{
    // Recursive: a plug-in's static registrations may load another plug-in.
    std::recursive_mutex mutex;
    std::vector<Loaded> plugins;   // in load order
};

State& state()
{
    // Never destroyed: libraries stay loaded until the process ends unless unloaded on purpose.
    static State* instance = new State;
    return *instance;
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // applicationDirPath() needs an application object; before one exists, the folder comes from
    // the link Linux keeps to the running executable.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

QString loadError(const QString& name, const QString& reason)
{
    return QCoreApplication::translate("Jiv", "Cannot load plug-in \"%1\": %2").arg(name, reason);
}

// The result points into the vector and is valid only until the list changes, so callers copy the
// plug-in data while they hold the lock.
Loaded* findLoaded(State& s, const QString& key)
{
    for (Loaded& l : s.plugins) {
        if (l.plugin.requestedName == key || l.plugin.name == key || l.plugin.fileName == key)
            return &l;
    }
    return nullptr;
}

using EntryPoint = const char* (*)();

} // namespace

QStringList JivPluginLoader::candidateFiles(const QString& name)
{
    if (name.contains(QLatin1Char('/')))
        return {name};
    QStringList files;
    const QString fileName = QStringLiteral("lib%1.so").arg(name);
    for (const QString& folder : {Jiv::applicationBasePath() + QStringLiteral("/plugins"), executableFolder()}) {
        files << QDir(folder).filePath(name) << QDir(folder).filePath(fileName);
    }
    return files;
}

JivPlugin JivPluginLoader::load(const QString& name)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (!name.isEmpty()) {
        if (Loaded* l = findLoaded(s, name))
            return l->plugin;
    }

    const QStringList candidates = candidateFiles(name);
    QString path;
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // isFile() passes over a folder that happens to bear the plug-in's name.
        if (info.isFile()) {
            path = info.canonicalFilePath();
            break;
        }
    }
    if (path.isEmpty()) {
        // Let the dynamic loader state its reason for the most likely file.
        QLibrary probe(candidates.value(candidates.size() > 1 ? 1 : 0));
        probe.load();
        throw JivLoadException(loadError(name, probe.errorString()));
    }
    // Catches a file already loaded under another name or through a symbolic link. The record
    // keeps the first requested name, so unload() does not find it by the new one unless that is
    // also the plug-in's own name.
    if (Loaded* l = findLoaded(s, path))
        return l->plugin;

    auto library = std::make_unique<QLibrary>(path);
    if (!library->load())
        throw JivLoadException(loadError(name, library->errorString()));
    const auto pluginName = reinterpret_cast<EntryPoint>(library->resolve("jiv_get_plugin_name"));
    const auto pluginVersion = reinterpret_cast<EntryPoint>(library->resolve("jiv_get_plugin_version"));
    if (!pluginName || !pluginVersion) {
        const char* missing = pluginName ? "jiv_get_plugin_version" : "jiv_get_plugin_name";
        // The library's static objects have already run by now; unloading lets their destructors
        // take the registrations back.
        library->unload();
        throw JivLoadException(loadError(name, QCoreApplication::translate("Jiv", "%1 lacks the entry point %2.")
                                                   .arg(path, QLatin1String(missing))));
    }

    Loaded loaded;
    loaded.plugin.requestedName = name;
    // fromUtf8 copies the text, so a JivPlugin stays readable after its library is gone.
    loaded.plugin.name = QString::fromUtf8(pluginName());
    loaded.plugin.version = QString::fromUtf8(pluginVersion());
    loaded.plugin.fileName = path;
    loaded.library = std::move(library);
    // Appended only after load() has returned: a plug-in loaded by this one's static registrations
    // stands earlier in the list, and unloadAll() closes it later.
    s.plugins.push_back(std::move(loaded));
    return s.plugins.back().plugin;
}

bool JivPluginLoader::unload(const QString& name)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    for (auto it = s.plugins.begin(); it != s.plugins.end(); ++it) {
        if (it->plugin.requestedName == name || it->plugin.name == name || it->plugin.fileName == name) {
            // Out of the list first: the library's destructors may call the loader.
            std::unique_ptr<QLibrary> library = std::move(it->library);
            s.plugins.erase(it);
            // The record is gone even when this returns false, so a later load() of the same name
            // opens the file afresh.
            return library->unload();
        }
    }
    return false;
}

void JivPluginLoader::unloadAll()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // The list is examined anew each round because a library's destructors may change it.
    while (!s.plugins.empty()) {
        std::unique_ptr<QLibrary> library = std::move(s.plugins.back().library);
        s.plugins.pop_back();
        library->unload();
    }
}

QList<JivPlugin> JivPluginLoader::loadedPlugins()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    QList<JivPlugin> result;
    for (const Loaded& l : s.plugins)
        result.append(l.plugin);
    return result;
}
