/*
 * JivMimeHeader: the fields of a request or response header ("Name: value" lines).
 *
 * Field names compare case-insensitively, as in HTTP; the order of the fields is kept.
 * A request header given to a transfer is checked before it is sent: a name or value
 * holding a line break or a colon in the name is refused, so that no outside text can add
 * header lines of its own.
 *
 * Thread safety: a plain value.
 */
#ifndef JIVMIMEHEADER_H
#define JIVMIMEHEADER_H

#include "platform/net/jivnetglobal.h"

#include <QList>
#include <QPair>
#include <QString>

class JIVNET_EXPORT JivMimeHeader
{
public:
    using Field = QPair<QString, QString>;

    bool isEmpty() const { return _fields.isEmpty(); }
    const QList<Field>& fields() const { return _fields; }

    bool hasValue(const QString& name) const;
    // The first value of the field; a null string when it is absent.
    QString value(const QString& name) const;
    // Replaces every field of the name by one field with the value.
    void setValue(const QString& name, const QString& value);
    // Appends a field, keeping earlier ones of the same name.
    void addValue(const QString& name, const QString& value);
    void removeValue(const QString& name);
    void clear() { _fields.clear(); }

    // True when every field may be sent as one header line.
    bool isWellFormed() const;

private:
    QList<Field> _fields;
};

#endif // JIVMIMEHEADER_H
