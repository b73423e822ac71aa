#include "gui/models/tarnsqlsession.h"

#include <cstdio>

TarnSqlSession::~TarnSqlSession() = default;

QByteArray TarnSqlSession::timeText(const QDateTime& time)
{
    if (!time.isValid())
        return QByteArray();
    const QDateTime utc = time.toUTC();
    const QDate date = utc.date();
    const QTime clock = utc.time();
    char text[40];
    const int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", date.year(), date.month(),
                                     date.day(), clock.hour(), clock.minute(), clock.second(), clock.msec());
    return QByteArray(text, length);
}

namespace {

// The digits at [from, from + count) as a number; -1 when any is not a digit.
int digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

QDateTime TarnSqlSession::utcTime(QByteArrayView text)
{
    // Built from its fields: a wall clock inside a local daylight-saving gap is a valid
    // UTC time, and nothing here reads the local zone.
    if (text.size() < 19 || text.at(4) != '-' || text.at(7) != '-' || (text.at(10) != ' ' && text.at(10) != 'T')
        || text.at(13) != ':' || text.at(16) != ':')
        return QDateTime();
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    int msec = 0;
    if (text.size() > 19) {
        if (text.at(19) != '.')
            return QDateTime();
        const qsizetype fraction = text.size() - 20;
        if (fraction < 1 || fraction > 6 || digits(text, 20, fraction) < 0)
            return QDateTime();
        // Milliseconds: the first three decimals, the missing ones as zeros.
        for (qsizetype i = 0; i < 3; ++i)
            msec = msec * 10 + (i < fraction ? text.at(20 + i) - '0' : 0);
    }
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second, msec);
    if (year < 0 || !date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, Qt::UTC);
}
