/*
 * Both functions block in QProcess's own waits and fall back on a kill when the program outlasts
 * them.
 */
#include "tests/support/childprocess.h"

bool ChildProcess::run(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMilliseconds,
                       bool* timedOut)
{
    process.start(program, arguments);
    const bool finished = process.waitForFinished(timeoutMilliseconds);
    // Read before the kill, since the state is NotRunning after it; a program that never started
    // is NotRunning here too, so it is no time-out.
    if (timedOut)
        *timedOut = !finished && process.state() != QProcess::NotRunning;
    if (!finished) {
        process.kill();
        process.waitForFinished(timeoutMilliseconds);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void ChildProcess::stop(QProcess& process, int waitMilliseconds)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMilliseconds)) {
        process.kill();
        process.waitForFinished(waitMilliseconds);
    }
}
