/*
 * AddressSpaceLimit: while it lives, the process may map at most a given number of bytes
 * beyond what it has mapped now (RLIMIT_AS), so that an allocation a damaged input asks
 * for fails at once (std::bad_alloc) instead of passing unnoticed as untouched memory.
 * Tests use it to show that a reader refuses a count instead of reserving room for it.
 *
 * Not available under the address and thread sanitizers, whose shadow memory needs far
 * more address space than any limit a test could set (isAvailable()); the test then runs
 * without the limit. Header only; one limit at a time, in the test's main thread, with no
 * other thread starting meanwhile (their stacks count too).
 */
#ifndef ADDRESSSPACELIMIT_H
#define ADDRESSSPACELIMIT_H

#include <QFile>
#include <QtGlobal>
#include <sys/resource.h>

class AddressSpaceLimit
{
public:
    static constexpr bool isAvailable()
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        return false;
#else
        return true;
#endif
#else
        return true;
#endif
    }

    explicit AddressSpaceLimit(qint64 extraBytes)
    {
        if (!isAvailable() || getrlimit(RLIMIT_AS, &_previous) != 0)
            return;
        const qint64 mapped = mappedBytes();
        if (mapped <= 0)
            return;
        rlimit limited = _previous;
        limited.rlim_cur = rlim_t(mapped + extraBytes);
        if (_previous.rlim_max != RLIM_INFINITY && limited.rlim_cur > _previous.rlim_max)
            limited.rlim_cur = _previous.rlim_max;
        _active = setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (_active)
            setrlimit(RLIMIT_AS, &_previous);
    }
    AddressSpaceLimit(const AddressSpaceLimit&) = delete;
    AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

    bool isActive() const { return _active; }

    // The process's mapped address space now (VmSize), 0 when it cannot be read.
    static qint64 mappedBytes()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        return 0;
    }

private:
    rlimit _previous{};
    bool _active = false;
};

#endif // ADDRESSSPACELIMIT_H
