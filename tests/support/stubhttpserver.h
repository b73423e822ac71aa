/*
 * StubHttpServer: a scripted HTTP/1.1 server on a loopback port, for the failures a real
 * server does not produce on demand (a status it would not send, a server that accepts a
 * request and never answers, a slow answer).
 *
 * Concept: every request is read whole (request line, header, a Content-Length body),
 * recorded, and answered by the next entry of the script, or by the default answer once
 * the script is used up. An answer is a status with an empty body, sent after an optional
 * delay, some bytes sent as they are (answers a real server would not give), or no answer
 * at all (never()): the connection stays open until the client gives up or the server
 * stops. Every answer closes its connection, so each request comes on a new
 * one.
 *
 * Life cycle: the constructor starts listening (port() is valid at once) and the serving
 * thread; the destructor ends hanging and delayed answers and joins the thread.
 *
 * Thread safety: the script, the default and the recorded requests are locked; the test
 * thread may use them while a client talks to the server from another thread.
 */
#ifndef STUBHTTPSERVER_H
#define STUBHTTPSERVER_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class StubHttpServer
{
public:
    struct Answer
    {
        int status = 201;
        int delayMilliseconds = 0;
        bool hang = false;
        // Sent as it is in place of the status answer, when not empty.
        QByteArray raw;

        static Answer reply(int status, int delayMilliseconds = 0) { return {status, delayMilliseconds, false, {}}; }
        static Answer never() { return {0, 0, true, {}}; }
        static Answer bytes(const QByteArray& raw) { return {0, 0, false, raw}; }
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QList<QPair<QByteArray, QByteArray>> header;
        QByteArray body;
        QByteArray headerValue(const QByteArray& name) const;
    };

    explicit StubHttpServer(Answer defaultAnswer = Answer::reply(201));
    ~StubHttpServer();
    StubHttpServer(const StubHttpServer&) = delete;
    StubHttpServer& operator=(const StubHttpServer&) = delete;

    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>/" followed by path.
    QString url(const QString& path = QString()) const;

    // Answers for the next requests, in order.
    void script(const QList<Answer>& answers);
    void setDefaultAnswer(Answer answer);

    QList<Request> requests() const;
    // Waits until at least count requests have arrived; false when the time runs out.
    bool waitForRequests(int count, int milliseconds) const;

private:
    void serve(int listener);
    void handle(int socket);
    Answer nextAnswer();
    // Sleeps up to milliseconds; false when the server stops meanwhile.
    bool pause(int milliseconds);

    quint16 _port = 0;
    int _listener = -1;
    std::atomic<bool> _stopping{false};
    // Standard primitives rather than Qt's: the thread sanitizer sees their waits.
    mutable std::mutex _mutex;
    mutable std::condition_variable _arrived;
    QList<Answer> _script;
    Answer _default;
    QList<Request> _requests;
    std::thread _thread;
};

#endif // STUBHTTPSERVER_H
