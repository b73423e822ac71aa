/*
 * Keeps header fields in a list that is searched linearly and without regard to case; values are
 * stored unchecked, and isWellFormed() judges them all later.
 */
#include "platform/net/jivmimeheader.h"

bool JivMimeHeader::hasValue(const QString& name) const
{
    for (const Field& field : _fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString JivMimeHeader::value(const QString& name) const
{
    for (const Field& field : _fields) {
        if (field.first.compare(name, Qt::CaseInsensitive) == 0)
            return field.second;
    }
    return QString();
}

void JivMimeHeader::setValue(const QString& name, const QString& value)
{
    // Removing first and appending afterwards moves a replaced field to the end: with Accept and
    // Host in the list, setting "accept" leaves Host, accept, in the new spelling.
    removeValue(name);
    _fields.append(Field(name, value));
}

void JivMimeHeader::addValue(const QString& name, const QString& value)
{
    _fields.append(Field(name, value));
}

void JivMimeHeader::removeValue(const QString& name)
{
    _fields.removeIf([&name](const Field& field) { return field.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool JivMimeHeader::isWellFormed() const
{
    auto breaksLine = [](const QString& text) {
        // A NUL character counts as a break too, besides CR and LF.
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
    };
    for (const Field& field : _fields) {
        if (field.first.trimmed().isEmpty() || field.first.contains(QLatin1Char(':')) || breaksLine(field.first)
            || breaksLine(field.second))
            return false;
    }
    // An empty header passes, since it has no field to refuse.
    return true;
}
