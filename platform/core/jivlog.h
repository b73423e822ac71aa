/*
 * The platform's log: printf-style messages with Qt's message levels under a module name.
 *
 * The system always logs through jivLogv()/jivLog() with a module name ("TarnCore",
 * "TarnBase", "TarnQualon", "TarnQualonDemo", "Orvo", "Jiv"). The default sink forwards
 * each record to Qt's message handler through a logging category named after the module,
 * so QT_LOGGING_RULES can filter per module. Tests install a sink of their own
 * (Jiv::LogCapture) to read what was logged.
 *
 * Thread safety: logging may happen from any thread at the same time; the sink is called
 * under a lock, one record at a time. Installing or removing a sink is thread-safe.
 * Never log a secret (a database URI with its password).
 */
#ifndef JIVLOG_H
#define JIVLOG_H

#include <QtGlobal>
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdarg>
#include <functional>

void jivLogv(const char* module, QtMsgType level, const char* format, va_list arguments);
void jivLog(const char* module, QtMsgType level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

namespace Jiv {

struct LogRecord
{
    QByteArray module;
    QtMsgType level = QtDebugMsg;
    QString text;
};

using LogSink = std::function<void(const LogRecord&)>;

// Replaces the sink; an empty function restores the default sink. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// Records every log record while it lives (and passes nothing on); for tests.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<LogRecord> records() const;
    // Records of one module (and level, unless level is -1) whose text contains the given part.
    int count(const char* module, int level = -1, const QString& textPart = QString()) const;
    void clear();

private:
    struct Private;
    Private* d;
};

} // namespace Jiv

#endif // JIVLOG_H
