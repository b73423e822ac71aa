/*
 * The client library's log functions: a fixed level each (debug, warning, critical), the
 * module "Orvo", the message passed as the one argument of "%s" in the local 8-bit
 * encoding. Every log line of tarngui goes through them, so the module and the format
 * are decided here once.
 *
 * Thread safety: as jivLog(), callable from any thread.
 */
#ifndef TARNGUILOG_H
#define TARNGUILOG_H

#include <QString>

namespace TarnGui {

void logDebug(const QString& message);
void logWarning(const QString& message);
void logCritical(const QString& message);

} // namespace TarnGui

#endif // TARNGUILOG_H
