/*
 * Forwards messages to jivLog() at one fixed level per function; the text goes in as an argument,
 * so a percent sign in it stays literal.
 */
#include "gui/application/tarnguilog.h"

#include "platform/core/jivlog.h"

namespace TarnGui {

namespace {
const char* const logModule = "Orvo";
}

void logDebug(const QString& message)
{
    jivLog(logModule, QtDebugMsg, "%s", message.toLocal8Bit().constData());
}

void logWarning(const QString& message)
{
    jivLog(logModule, QtWarningMsg, "%s", message.toLocal8Bit().constData());
}

void logCritical(const QString& message)
{
    jivLog(logModule, QtCriticalMsg, "%s", message.toLocal8Bit().constData());
}

} // namespace TarnGui
