/*
 * The plug-in's log functions: logWarning() and logCritical() pass the module "TarnBase",
 * their fixed level and the printf-style format with its arguments unchanged to the
 * platform's jivLogv(). The plug-in logs nothing at debug level.
 *
 * Include this header only from source files (never from another header): the functions
 * are file-local, so that every source file of the plug-in has its own pair, as if written
 * there. Pass translated texts as arguments of a "%s" format, in the local 8-bit encoding:
 *
 *     logWarning("%s", tr("Camera driver missing.").toLocal8Bit().constData());
 *
 * Thread safety: as jivLogv(), callable from any thread.
 */
#ifndef TARNBASELOG_H
#define TARNBASELOG_H

#include "platform/core/jivlog.h"

#include <cstdarg>

namespace {

#if defined(__GNUC__)
[[maybe_unused]] void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[maybe_unused]] void logCritical(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

[[maybe_unused]] void logWarning(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    jivLogv("TarnBase", QtWarningMsg, format, arguments);
    va_end(arguments);
}

[[maybe_unused]] void logCritical(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    jivLogv("TarnBase", QtCriticalMsg, format, arguments);
    va_end(arguments);
}

} // namespace

#endif // TARNBASELOG_H
