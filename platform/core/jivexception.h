/*
 * JivException and its kinds: how the platform and the system report failures.
 *
 * Every failure of processing, of an argument, of loading a plug-in or of reading an
 * archive is thrown by value as one of the kinds below and caught by reference. Each
 * carries a translated message for the operator and a location (where the failure was
 * detected; empty when the thrower gives none). All kinds derive from std::exception so
 * that generic code can still catch them; what() gives the message in UTF-8.
 *
 * Exceptions never cross Qt's event dispatch on purpose: code called from slots and
 * event handlers catches locally.
 *
 * Thread safety: exception objects are plain values; they may be thrown in one thread
 * and rethrown or inspected in another.
 */
#ifndef JIVEXCEPTION_H
#define JIVEXCEPTION_H

#include <QString>
#include <QByteArray>
#include <exception>

class JivException : public std::exception
{
public:
    explicit JivException(const QString& message = QString(), const QString& location = QString());
    ~JivException() override;

    QString message() const { return _message; }
    QString location() const { return _location; }
    const char* what() const noexcept override;

private:
    QString _message;
    QString _location;
    QByteArray _what;
};

// Processing and start failures; JivEngine::execute() throws it.
class JivExecutionException : public JivException
{
public:
    explicit JivExecutionException(const QString& message = QString(), const QString& location = QString());
};

// A value or a size that does not fit what the callee needs (size mismatches of matrices).
class JivInvalidArgumentException : public JivException
{
public:
    explicit JivInvalidArgumentException(const QString& message = QString(), const QString& location = QString());
};

// A plug-in that cannot be loaded or lacks its entry points; the message carries the loader's reason.
class JivLoadException : public JivException
{
public:
    explicit JivLoadException(const QString& message = QString(), const QString& location = QString());
};

/*
 * An archive that cannot be read or written. The code tells what went wrong:
 *   1 a bad tracking number, count or size      2 no factory for a class name
 *   3 no serializer for a class name             4 a bad version or marker
 * The location is a source name and a line ("JivInputArchive:343"); tests compare the
 * code, the message and the line.
 */
class JivSerializationException : public JivException
{
public:
    enum Code { BadNumber = 1, NoFactory = 2, NoSerializer = 3, BadVersion = 4 };

    JivSerializationException(int code, const QString& message, const char* sourceName, int line);

    int code() const { return _code; }
    QString sourceName() const { return _sourceName; }
    int line() const { return _line; }

private:
    int _code;
    QString _sourceName;
    int _line;
};

#endif // JIVEXCEPTION_H
