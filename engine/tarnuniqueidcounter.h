/*
 * TarnUniqueIdCounter: hands out ids that stay unique across restarts of the engine,
 * from a counter file.
 *
 * The file holds the last id handed out as decimal digits in ASCII, without a line end.
 * The first call for a file reads it (no file: the next id is 0) and caches the value
 * for the life of the process; every call adds one and writes the new value back. Later
 * calls use the cache, so a file edited while the process runs is overwritten with the
 * next id.
 *
 * The file is replaced atomically (written to a temporary file that is then renamed),
 * so a crash in the middle never leaves it empty or partial and counting never starts
 * again over ids already given. A file that exists but cannot be read, or does not hold
 * a number, gives -1 (no id) with a warning under "TarnQualon", and stays untouched:
 * callers must not number anything with -1. A file that cannot be written gives the id
 * all the same, with the warning "Cannot write to %1.": ids stay unique within the
 * process while the file falls behind. Each warning is logged at most once per 10 s for
 * its file (JivLogThrottle's process throttles), with the number of calls it stands for:
 * a client may call as often as it likes.
 *
 * Thread safety: next() is serialised by one process-wide mutex, so concurrent callers
 * (several engines in one process) get consecutive ids.
 */
#ifndef TARNUNIQUEIDCOUNTER_H
#define TARNUNIQUEIDCOUNTER_H

#include "engine/tarnqualonglobal.h"

#include <QString>

// Its messages are translated in the engine's context, "TarnQualonEngine".
class TARNQUALON_EXPORT TarnUniqueIdCounter
{
public:
    // The next id of the counter in fileName, or -1 when the counter cannot be read.
    static int next(const QString& fileName);
};

#endif // TARNUNIQUEIDCOUNTER_H
