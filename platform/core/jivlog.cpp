/*
 * Formats a printf-style message into a record and hands it, under one process-wide lock, to the
 * installed sink or, when there is none, to Qt's logging. jivLog() goes through jivLogv(), which
 * formats before it takes the lock. LogCapture swaps its own sink in through setLogSink() and puts
 * the earlier one back when it ends. The sink state and the category table are created on first
 * use and kept until the process exits.
 */
#include "platform/core/jivlog.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <cstdio>
#include <memory>
#include <mutex>

namespace {

// The categories live as long as the process: Qt keeps pointers to them in its
// category registry, and a record may be logged during static destruction.
class CategoryTable
{
public:
    QLoggingCategory& category(const QByteArray& module)
    {
        QMutexLocker lock(&_mutex);
        auto it = _categories.find(module);
        if (it == _categories.end()) {
            // Entries are held by pointer and never removed, so the reference returned stays valid
            // after the lock is released and when the hash grows.
            auto entry = std::make_shared<Entry>(module);
            it = _categories.insert(module, entry);
        }
        return it.value()->category;
    }

private:
    struct Entry
    {
        // name is declared before category and so is built first; the category is given a pointer
        // into it.
        explicit Entry(const QByteArray& n) : name(n), category(name.constData(), QtDebugMsg) {}
        QByteArray name; // must outlive the category, which keeps the pointer
        QLoggingCategory category;
    };
    std::mutex _mutex;
    QHash<QByteArray, std::shared_ptr<Entry>> _categories;
};

CategoryTable& categories()
{
    static auto* table = new CategoryTable; // never destroyed, see above
    return *table;
}

void defaultSink(const Jiv::LogRecord& record)
{
    const QLoggingCategory& category = categories().category(record.module);
    // The log never ends the process: a fatal record is reported as critical.
    const QtMsgType level = record.level == QtFatalMsg ? QtCriticalMsg : record.level;
    if (!category.isEnabled(level))
        return;
    QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    const QByteArray text = record.text.toUtf8();
    switch (level) {
    case QtDebugMsg:
        // Passed as an argument, so that a % in the text is not read as a conversion.
        logger.debug("%s", text.constData());
        break;
    case QtInfoMsg:
        logger.info("%s", text.constData());
        break;
    case QtWarningMsg:
        logger.warning("%s", text.constData());
        break;
    default:
        logger.critical("%s", text.constData());
        break;
    }
}

struct SinkState
{
    // Recursive: a sink (or Qt's message handler behind the default sink) may log.
    std::recursive_mutex mutex;
    Jiv::LogSink sink;
};

SinkState& sinkState()
{
    static auto* state = new SinkState; // usable during static destruction
    return *state;
}

QString format(const char* format, va_list arguments)
{
    if (!format)
        return QString();
    char small[512];
    va_list copy;
    // vsnprintf uses up the list it is given, and a long text needs a second pass, so each pass
    // gets a fresh copy.
    va_copy(copy, arguments);
    const int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return QString();
    // length leaves out the final zero: 511 bytes fit in small, while 512 need the 513-byte buffer
    // below.
    if (length < int(sizeof small))
        return QString::fromLocal8Bit(small, length);
    QByteArray big(length + 1, Qt::Uninitialized);
    va_copy(copy, arguments);
    std::vsnprintf(big.data(), size_t(big.size()), format, copy);
    va_end(copy);
    return QString::fromLocal8Bit(big.constData(), length);
}

} // namespace

void jivLogv(const char* module, QtMsgType level, const char* formatText, va_list arguments)
{
    Jiv::LogRecord record;
    record.module = QByteArray(module ? module : "Jiv");
    record.level = level;
    record.text = format(formatText, arguments);

    SinkState& state = sinkState();
    // Held while the sink runs, so setLogSink() in another thread waits for the record in
    // progress.
    QMutexLocker lock(&state.mutex);
    if (state.sink)
        state.sink(record);
    else
        defaultSink(record);
}

void jivLog(const char* module, QtMsgType level, const char* formatText, ...)
{
    va_list arguments;
    va_start(arguments, formatText);
    jivLogv(module, level, formatText, arguments);
    va_end(arguments);
}

namespace Jiv {

LogSink setLogSink(LogSink sink)
{
    SinkState& state = sinkState();
    QMutexLocker lock(&state.mutex);
    LogSink previous = std::move(state.sink);
    state.sink = std::move(sink);
    return previous;
}

struct LogCapture::Private
{
    mutable std::mutex mutex;
    QList<LogRecord> records;
    LogSink previous;
};

LogCapture::LogCapture() : d(new Private)
{
    Private* p = d;
    d->previous = setLogSink([p](const LogRecord& record) {
        QMutexLocker lock(&p->mutex);
        p->records.append(record);
    });
}

LogCapture::~LogCapture()
{
    // The sink goes first: setLogSink() waits for a record being delivered in another thread,
    // after which none can reach d. Nested captures must end in reverse order, since each restores
    // the sink it found.
    setLogSink(std::move(d->previous));
    delete d;
}

QList<LogRecord> LogCapture::records() const
{
    QMutexLocker lock(&d->mutex);
    return d->records;
}

// A null module, level -1 and an empty textPart each switch their own test off.
int LogCapture::count(const char* module, int level, const QString& textPart) const
{
    QMutexLocker lock(&d->mutex);
    int n = 0;
    for (const LogRecord& record : d->records) {
        if (module && record.module != module)
            continue;
        if (level != -1 && int(record.level) != level)
            continue;
        if (!textPart.isEmpty() && !record.text.contains(textPart))
            continue;
        ++n;
    }
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&d->mutex);
    d->records.clear();
}

} // namespace Jiv
