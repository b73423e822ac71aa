/*
 * Splits the arguments into a language and an address, and settles which engine address is used.
 * parse() keeps the address as typed; engineAddress() normalises it when asked.
 */
#include "gui/application/tarncommandline.h"

#include <QRegularExpression>

TarnCommandLine TarnCommandLine::parse(const QStringList& arguments)
{
    TarnCommandLine line;
    const qsizetype count = arguments.size();
    for (qsizetype i = 0; i < count; ++i) {
        // The ++i consumes the language, so "-l de" sets no address, while "-l de host" sets both.
        if (arguments.at(i) == QLatin1String("-l") && i < count - 1) {
            line.language = arguments.at(++i);
        } else if (i == count - 1) {
            line.address = arguments.at(i);
            line.hasAddress = true;
        }
    }
    return line;
}

QString TarnCommandLine::normalizeAddress(const QString& address)
{
    if (address.startsWith(QLatin1String("class://")))
        return address.mid(8);
    // \z, not $: "$" would also match before a final line end.
    static const QRegularExpression scheme(QStringLiteral("^[a-z]+://"));
    static const QRegularExpression port(QStringLiteral(":[0-9]+\\z"));
    QString normalized = address;
    if (!scheme.match(normalized).hasMatch()) {
        normalized.prepend(QStringLiteral("tcp://"));
        if (!port.match(normalized).hasMatch())
            normalized.append(QStringLiteral(":3142"));
    }
    return normalized;
}

QString TarnCommandLine::defaultServerAddress()
{
    return QStringLiteral("tcp://localhost:3142");
}

QString TarnCommandLine::engineAddress(const QString& configured, const QString& saved) const
{
    // Tests the flag, not the text: an empty last argument still overrides the other sources.
    if (hasAddress)
        return normalizeAddress(address);
    if (!configured.isEmpty())
        return configured;
    if (!saved.isEmpty())
        return saved;
    return defaultServerAddress();
}
