#include "engine/tarnuniqueidcounter.h"

#include "platform/core/jivlog.h"
#include "platform/core/jivlogthrottle.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <limits>
#include <optional>
#include <mutex>

namespace {

// The counter's messages are the engine's texts, in its context (marked for lupdate where they are used).
class EngineTexts
{
    Q_DECLARE_TR_FUNCTIONS(TarnQualonEngine)
};

// A counter file that cannot be used fails every call, and a peer may call as often as it
// likes: one line per message, file and interval for the process, saying how many it stands for.
void logWarning(const char* message, const QString& fileName)
{
    const qint64 lines = JivLogThrottle::Shared::process().take(QByteArray(message) + ' ' + fileName.toUtf8());
    if (lines > 0)
        jivLog("TarnQualon", QtWarningMsg, "%s",
               qPrintable(EngineTexts::tr(message).arg(fileName) + JivLogThrottle::note(lines)));
}

std::mutex& counterMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The last id per counter file; a file not in the table has not been read yet.
QHash<QString, int>& cachedIds()
{
    static QHash<QString, int> ids;
    return ids;
}

// The last id stored in the file: -1 for no file (the first id is then 0), nothing
// when the file cannot be read or holds no number.
std::optional<int> readLastId(const QString& fileName)
{
    QFile file(fileName);
    if (!file.exists())
        return -1;
    if (!file.open(QIODevice::ReadOnly)) {
        logWarning(QT_TRANSLATE_NOOP("TarnQualonEngine", "Cannot read %1."), fileName);
        return std::nullopt;
    }
    bool ok = false;
    const int id = file.readAll().trimmed().toInt(&ok, 10);
    if (!ok || id < -1) {
        logWarning(QT_TRANSLATE_NOOP("TarnQualonEngine", "%1 holds no valid id."), fileName);
        return std::nullopt;
    }
    return id;
}

} // namespace

int TarnUniqueIdCounter::next(const QString& fileName)
{
    QMutexLocker lock(&counterMutex());
    QHash<QString, int>& ids = cachedIds();
    auto cached = ids.find(fileName);
    if (cached == ids.end()) {
        const std::optional<int> last = readLastId(fileName);
        if (!last)
            return -1;
        cached = ids.insert(fileName, *last);
    }
    if (*cached == std::numeric_limits<int>::max()) {
        logWarning(QT_TRANSLATE_NOOP("TarnQualonEngine", "%1 holds no valid id."), fileName);
        return -1;
    }
    const int id = ++*cached;

    QSaveFile file(fileName);
    const QByteArray digits = QByteArray::number(id);
    if (!file.open(QIODevice::WriteOnly) || file.write(digits) != digits.size() || !file.commit())
        logWarning(QT_TRANSLATE_NOOP("TarnQualonEngine", "Cannot write to %1."), fileName);
    return id;
}
