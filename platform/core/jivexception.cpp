/*
 * Builds the exception kinds on one base that keeps the message, the location and the message in
 * UTF-8. The UTF-8 bytes are made at construction because what() hands out a bare pointer into
 * them, so they must live as long as the object. The serialization kind also renders its source
 * name and line into the base's location.
 */
#include "platform/core/jivexception.h"

JivException::JivException(const QString& message, const QString& location)
    : _message(message), _location(location), _what(message.toUtf8())
{
}

JivException::~JivException() = default;

const char* JivException::what() const noexcept
{
    return _what.constData();
}

JivExecutionException::JivExecutionException(const QString& message, const QString& location)
    : JivException(message, location)
{
}

JivInvalidArgumentException::JivInvalidArgumentException(const QString& message, const QString& location)
    : JivException(message, location)
{
}

JivLoadException::JivLoadException(const QString& message, const QString& location)
    : JivException(message, location)
{
}

namespace {
// "JivInputArchive:343"; no source name gives no location.
QString renderLocation(const char* sourceName, int line)
{
    // A null or empty name drops the line number from the location too; line() still returns it.
    if (!sourceName || !*sourceName)
        return QString();
    return QString::fromUtf8(sourceName) + QLatin1Char(':') + QString::number(line);
}
} // namespace

JivSerializationException::JivSerializationException(int code, const QString& message, const char* sourceName, int line)
    : JivException(message, renderLocation(sourceName, line)),
      _code(code),
      _sourceName(QString::fromUtf8(sourceName ? sourceName : "")),
      _line(line)
{
}
