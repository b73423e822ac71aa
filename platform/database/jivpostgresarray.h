/*
 * JivPostgresArray: a one-dimensional PostgreSQL array in the server's binary form, for
 * a bound parameter of a statement sent with binary values (JivPostgresConnection).
 *
 * Concept: a statement that adds many rows binds one array per column and lets the
 * server unnest them ("INSERT ... SELECT * FROM unnest(?::int4[], ?::float8[])"): the
 * statement text stays the same whatever the number of rows, so it is parsed and planned
 * once per session, and no value is turned into text and read back. The binary form
 * holds each value exactly: a double is its 64 bits, NaN and infinities included.
 *
 * Elements are of one type, given at construction: int4, float8 or timestamp (without
 * time zone, microseconds since 2000-01-01 00:00, the server's binary form since
 * PostgreSQL 10). Any element may be NULL. data() gives the parameter value.
 *
 * The static value() functions give a single value of the same types in binary form,
 * for the scalar parameters of such statements; concatenated() joins parameter values of
 * arrays of one type into one, so that the rows of several such statements can go as one.
 *
 * Thread safety: a plain value.
 */
#ifndef JIVPOSTGRESARRAY_H
#define JIVPOSTGRESARRAY_H

#include "platform/database/jivdatabaseglobal.h"

#include <QByteArray>
#include <QList>

class JIVDATABASE_EXPORT JivPostgresArray
{
public:
    enum ElementType { Int4, Float8, Timestamp };

    explicit JivPostgresArray(ElementType type);

    ElementType elementType() const { return _type; }
    int size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    // Room for count elements more.
    void reserve(int count);

    void append(int value);
    void append(double value);
    // A timestamp given as milliseconds since 1970-01-01 00:00 (its wall clock, no zone).
    void appendTimestamp(qint64 msecsSinceEpoch);
    void appendNull();

    // The parameter value: header and elements.
    QByteArray data() const;

    static QByteArray value(int value);
    static QByteArray value(double value);
    static QByteArray timestampValue(qint64 msecsSinceEpoch);
    // The elements of the arrays one after the other; a null QByteArray when one of them
    // is not a one-dimensional array of the first one's element type.
    static QByteArray concatenated(const QList<QByteArray>& arrays);

private:
    void appendElement(const char* bytes, int length);

    ElementType _type;
    int _size = 0;
    bool _hasNull = false;
    // The elements, each as its length and its bytes.
    QByteArray _elements;
};

#endif // JIVPOSTGRESARRAY_H
