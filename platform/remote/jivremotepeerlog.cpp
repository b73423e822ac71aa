/*
 * Turns what a client does into log lines, passing each through escape() and the server's
 * throttles. Writes meet two throttles in turn, the connection's own per property and then the
 * server's, while refused requests are counted in _refused. finish() must run last, since it tells
 * the counts still held back.
 */
#include "platform/remote/jivremotepeerlog.h"

#include "platform/core/jivlog.h"

JivRemotePeerLog::JivRemotePeerLog(const QString& peer, JivLogThrottle::Shared* serverLines)
    : _peer(peer), _serverLines(serverLines)
{
}

QString JivRemotePeerLog::escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is doubled so that a client's typed \n, logged as \\n, stays distinct from
        // a real line break, logged as \n.
        if (c == QLatin1Char('\\'))
            escaped += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n'))
            escaped += QLatin1String("\\n");
        else if (c == QLatin1Char('\r'))
            escaped += QLatin1String("\\r");
        else if (c == QLatin1Char('\t'))
            escaped += QLatin1String("\\t");
        else if (c.unicode() < 0x100 && !c.isPrint())
            escaped += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (!c.isPrint() && !c.isSurrogate())
            escaped += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

void JivRemotePeerLog::log(QtMsgType level, const QByteArray& key, const QString& text) const
{
    // A result of 0 means the line is held back and only counted.
    if (const qint64 lines = _serverLines->take(key))
        jivLog(jivRemoteLogModule, level, "%s", qPrintable(escape(text + JivLogThrottle::note(lines))));
}

void JivRemotePeerLog::refused(const QString& text)
{
    if (_refused++ == 0)
        log(QtWarningMsg, "refused",
            QStringLiteral("The client %1 made a request that was refused (further ones are counted): %2").arg(_peer, text));
}

void JivRemotePeerLog::wrote(const QByteArray& property)
{
    logWrites(property, _writes[property].take());
}

void JivRemotePeerLog::closing(const QString& why)
{
    log(QtWarningMsg, "closing", QStringLiteral("Closing the connection of %1: %2").arg(_peer, why));
}

void JivRemotePeerLog::refusedWrite(JivLogThrottle::Shared* serverLines, const QString& peer, const QByteArray& property,
                                    const QString& reason)
{
    // The key does not contain the property, so refusals of different properties share one line
    // per interval.
    if (const qint64 lines = serverLines->take("refused write"))
        jivLog(jivRemoteLogModule, QtWarningMsg, "%s",
               qPrintable(escape(QStringLiteral("The client %1 was refused a write of the property %2: %3")
                                     .arg(peer, QString::fromUtf8(property), reason)
                                 + JivLogThrottle::note(lines))));
}

void JivRemotePeerLog::logWrites(const QByteArray& property, qint64 writes) const
{
    if (writes <= 0)
        return;
    // The count of the line is the writes of every client since the server's last line.
    writes = _serverLines->take("writes " + property, writes);
    // The writes are now held by the server's throttle and go into a later line, which may name
    // another client.
    if (writes <= 0)
        return;
    QString text = QStringLiteral("The client %1 writes the property %2.").arg(_peer, QString::fromUtf8(property));
    if (writes > 1)
        text += QStringLiteral(" (%1 writes since the last such line)").arg(writes);
    jivLog(jivRemoteLogModule, QtInfoMsg, "%s", qPrintable(escape(text)));
}

void JivRemotePeerLog::finish()
{
    for (auto it = _writes.begin(); it != _writes.end(); ++it)
        logWrites(it.key(), it.value().takeHeld());
    // A single refusal was already told in full by refused(); with 5, this line gives the total of
    // 5.
    if (_refused > 1)
        log(QtWarningMsg, "refused in all",
            QStringLiteral("The client %1 made %2 requests that were refused in all.").arg(_peer).arg(_refused));
    _refused = 0;
}
