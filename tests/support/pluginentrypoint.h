/*
 * pluginEntryPoint: one of a loaded plug-in's exported C functions, looked up by symbol
 * as the plug-in loader does, for tests that check what a plug-in says of itself. Null
 * when the library is not loaded or lacks the symbol; the library stays loaded.
 */
#ifndef PLUGINENTRYPOINT_H
#define PLUGINENTRYPOINT_H

#include <QFile>
#include <QString>
#include <dlfcn.h>

using PluginEntryPoint = const char* (*)();

inline PluginEntryPoint pluginEntryPoint(const QString& file, const char* symbol)
{
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto function = reinterpret_cast<PluginEntryPoint>(dlsym(handle, symbol));
    dlclose(handle);
    return function;
}

#endif // PLUGINENTRYPOINT_H
