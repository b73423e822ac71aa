#include "platform/remote/jivremotepeerlog.h"

#include "platform/core/jivlog.h"

JivRemotePeerLog::JivRemotePeerLog(const QString& peer) : _peer(peer)
{
}

QString JivRemotePeerLog::escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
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

void JivRemotePeerLog::info(const QString& text) const
{
    jivLog(jivRemoteLogModule, QtInfoMsg, "%s", qPrintable(escape(text)));
}

void JivRemotePeerLog::warning(const QString& text) const
{
    jivLog(jivRemoteLogModule, QtWarningMsg, "%s", qPrintable(escape(text)));
}

void JivRemotePeerLog::refused(const QString& text)
{
    if (_refused++ == 0)
        warning(QStringLiteral("The client %1 made a request that was refused (further ones are counted): %2").arg(_peer, text));
}

void JivRemotePeerLog::wrote(const QByteArray& property)
{
    logWrites(property, _writes[property].take());
}

void JivRemotePeerLog::logWrites(const QByteArray& property, qint64 writes) const
{
    if (writes <= 0)
        return;
    QString text = QStringLiteral("The client %1 writes the property %2.").arg(_peer, QString::fromUtf8(property));
    if (writes > 1)
        text += QStringLiteral(" (%1 writes since the last such line)").arg(writes);
    info(text);
}

void JivRemotePeerLog::finish()
{
    for (auto it = _writes.begin(); it != _writes.end(); ++it)
        logWrites(it.key(), it.value().takeHeld());
    if (_refused > 1)
        warning(QStringLiteral("The client %1 made %2 requests that were refused in all.").arg(_peer).arg(_refused));
    _refused = 0;
}
