/*
 * JivNameValuePair<T>: a named field of an archived class.
 *
 * Serializers write `archive << JivNameValuePair<int>("x", x)` to document the field; the
 * name never reaches the archive, only the value does (one int for an int pair), so names
 * are free to change without touching stored files. operator& reads or writes depending on
 * the archive, for serializers shared by both directions.
 */
#ifndef JIVNAMEVALUEPAIR_H
#define JIVNAMEVALUEPAIR_H

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"

template<typename T>
class JivNameValuePair
{
public:
    JivNameValuePair(const char* name, T& value) : _name(name), _value(value) {}

    const char* name() const { return _name; }
    T& value() const { return _value; }

private:
    const char* _name;
    T& _value;
};

template<typename T>
JivNameValuePair<T> jivMakeNameValuePair(const char* name, T& value)
{
    return JivNameValuePair<T>(name, value);
}

template<typename T>
JivGenericOutputArchive& operator<<(JivGenericOutputArchive& archive, const JivNameValuePair<T>& pair)
{
    return archive << static_cast<const T&>(pair.value());
}

template<typename T>
JivGenericInputArchive& operator>>(JivGenericInputArchive& archive, const JivNameValuePair<T>& pair)
{
    return archive >> pair.value();
}

template<typename T>
JivGenericOutputArchive& operator&(JivGenericOutputArchive& archive, const JivNameValuePair<T>& pair)
{
    return archive << pair;
}

template<typename T>
JivGenericInputArchive& operator&(JivGenericInputArchive& archive, const JivNameValuePair<T>& pair)
{
    return archive >> pair;
}

#endif // JIVNAMEVALUEPAIR_H
