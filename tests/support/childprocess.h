/*
 * ChildProcess: how the fixtures run the programs they start (servers, their
 * administration tools, readers of the files under test), decided once: a run that
 * must end with exit code 0 within its time, and a stop that asks politely first.
 *
 * Thread safety: stateless; a QProcess is used by the thread that made it.
 */
#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <QProcess>
#include <QStringList>

namespace ChildProcess {

// Runs program in process (its environment and channels set up by the caller) and waits
// for its end; true when it ended normally with exit code 0 within timeoutMilliseconds.
// A program still running at the time-out is killed, and *timedOut (when given) says so,
// so that a caller can tell a hung program from one that failed.
bool run(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMilliseconds,
         bool* timedOut = nullptr);
// Ends a running process: SIGTERM, and SIGKILL when it is still there after waitMilliseconds.
void stop(QProcess& process, int waitMilliseconds = 5000);

} // namespace ChildProcess

#endif // CHILDPROCESS_H
