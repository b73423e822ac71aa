/*
 * JivDatabaseThread: the one thread in which an owner does all its database work.
 *
 * Concept: Qt allows a QSqlDatabase connection only in the thread that made it, while an
 * operation is called from several threads (its processing threads, the engine's thread
 * for slots and property writes, the starting thread for check()). Instead of a
 * connection per calling thread, the owner hands each piece of database work to this
 * thread: run(task) executes the task there and returns when it has finished, so the
 * caller keeps its plain sequential code (and its locks) while the connection, its
 * session and every query on it live in one thread. Tasks run one at a time, in the
 * order they were handed in.
 *
 * Life cycle: the thread starts with the first task and runs until stop() or the
 * destructor (a later task starts it again). The owner closes its connection in a last
 * task before it stops the thread.
 *
 * Posted tasks: post(task) hands a task in without waiting for it; it runs in order with
 * the others. The owner learns of its end by its own means; an exception it throws is
 * dropped.
 *
 * Errors: an exception thrown by a task is caught in the thread and thrown again from
 * run() in the caller.
 *
 * Thread safety: run() may be called from any number of threads at the same time; a
 * task that calls run() itself (from inside the thread) runs at once. stop() and the
 * destructor wait for the task that is running; call them outside a task.
 */
#ifndef JIVDATABASETHREAD_H
#define JIVDATABASETHREAD_H

#include "platform/database/jivdatabaseglobal.h"

#include <QString>
#include <functional>
#include <memory>

class QThread;

class JIVDATABASE_EXPORT JivDatabaseThread
{
public:
    explicit JivDatabaseThread(const QString& name = QStringLiteral("database"));
    ~JivDatabaseThread();
    JivDatabaseThread(const JivDatabaseThread&) = delete;
    JivDatabaseThread& operator=(const JivDatabaseThread&) = delete;

    // Runs task in the thread and returns when it has run.
    void run(const std::function<void()>& task);
    // Hands task in to run after the tasks before it, and returns at once.
    void post(std::function<void()> task);
    // Whether the calling thread is this object's thread.
    bool isCurrentThread() const;
    bool isRunning() const;
    // Lets the thread end after the task it runs; waits for it.
    void stop();
    // The thread while it runs, else null.
    QThread* thread() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

#endif // JIVDATABASETHREAD_H
