/*
 * Converts product ids, date-times and texts into one another, counts product codes up, and
 * evaluates time expressions. The id conversions all go through QDateTime, and an invalid one
 * carries a failure along the chain. parseTime() checks the whole text against one pattern, picks
 * a base time, then applies the modifiers one by one with addUnits() and fieldValue().
 * parseTimeRange() runs it twice, the second time starting from the first result.
 */
#include "core/tarnproductid.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivvariant.h"

#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <cmath>

namespace Tarn {

ProductId createProductId()
{
    return Jiv::currentDateTimeUtc().toMSecsSinceEpoch();
}

QDateTime toDateTime(ProductId id)
{
    return QDateTime::fromMSecsSinceEpoch(id, Qt::UTC);
}

ProductId toProductId(const QDateTime& time)
{
    // An invalid date-time has no instant; Qt 6 would give a zone-dependent number.
    return time.isValid() ? time.toMSecsSinceEpoch() : invalidProductId;
}

QString toString(ProductId id)
{
    return toString(toDateTime(id));
}

QString toString(const QDateTime& time)
{
    return time.isValid() ? time.toString(QLatin1String(dateTimeFormat)) : QString();
}

QDateTime toDateTime(const QString& text)
{
    // The fields are read directly and marked UTC: parsing them as local time first
    // would lose a time that falls into a local daylight-saving gap.
    if (text.size() != 17)
        return QDateTime();
    // Checking each character first keeps out signs and spaces, which toInt() could otherwise
    // accept inside a field.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QDateTime();
    }
    // The offsets follow the fixed layout: four digits of year, two each for month, day, hour,
    // minute and second, and three of milliseconds, 17 in all.
    auto field = [&text](int position, int length) { return QStringView(text).mid(position, length).toInt(); };
    const QDate date(field(0, 4), field(4, 2), field(6, 2));
    const QTime clock(field(8, 2), field(10, 2), field(12, 2), field(14, 3));
    if (!date.isValid() || !clock.isValid())
        return QDateTime();
    return QDateTime(date, clock, Qt::UTC);
}

ProductId toProductId(const QString& text)
{
    // A text that does not parse becomes an invalid date-time, which the inner overload turns into
    // invalidProductId.
    return toProductId(toDateTime(text));
}

QString dateTimeToString(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString nextProductCode(const QString& code)
{
    qsizetype start = code.size();
    // Only ASCII digits count, since the carry loop below steps through character codes from 0 to
    // 9.
    while (start > 0 && code.at(start - 1) >= QLatin1Char('0') && code.at(start - 1) <= QLatin1Char('9'))
        --start;
    if (start == code.size())
        return code;

    // Count up in decimal with carry: the same as reading the run as a number and adding
    // one with the run's width as minimum, but for runs of any length.
    QString digits = code.mid(start);
    qsizetype i = digits.size() - 1;
    // Each 9 turns into 0 and passes the carry to the left; the first other digit takes it and
    // ends the loop. "199" becomes "190", "100", then "200".
    for (; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            break;
        }
        digits[i] = QLatin1Char('0');
    }
    // The carry ran off the left end, so every digit was a 9 and is now 0: "99" has become "00"
    // and gets a leading 1.
    if (i < 0)
        digits.prepend(QLatin1Char('1'));
    return code.left(start) + digits;
}

ProductId readProductId(const JivVariant& value, const QString& unknownTypeMessage)
{
    switch (value.type()) {
    // Whether plain char is signed depends on the platform; the cast makes a byte of 0xFF read as
    // -1 everywhere.
    case JivVariant::Char: return static_cast<signed char>(value.value<char>());
    case JivVariant::Short: return value.value<short>();
    case JivVariant::Int: return value.value<int>();
    case JivVariant::Int64: return value.value<qint64>();
    case JivVariant::UInt64: return ProductId(value.value<quint64>());
    case JivVariant::UChar: return value.value<uchar>();
    case JivVariant::UShort: return value.value<ushort>();
    case JivVariant::UInt: return value.value<uint>();
    case JivVariant::Bool: return value.value<bool>() ? 1 : 0;
    case JivVariant::Float:
    case JivVariant::Double: {
        const double number = value.type() == JivVariant::Float ? double(value.value<float>()) : value.value<double>();
        // Only finite values inside the 64-bit range have an integer part to take.
        if (std::isfinite(number) && number > -9223372036854775808.0 && number < 9223372036854775808.0)
            return ProductId(number);
        break;
    }
    case JivVariant::String: {
        bool ok = false;
        const ProductId id = value.value<QString>().toLongLong(&ok, 10);
        // A failed conversion, an empty text or a number beyond 64 bits included, leaves the
        // switch and reaches the throw shared with the unsupported types.
        if (ok)
            return id;
        break;
    }
    default:
        break;
    }
    throw JivExecutionException(unknownTypeMessage, QString());
}

namespace {

// "h:m" or "h:m:s", one or two digits each.
QTime parseClock(const QString& text)
{
    // The pattern in parseTime() checks only the number of digits, so a clock such as 25:00
    // arrives here and gives an invalid QTime.
    return QTime::fromString(text, text.count(QLatin1Char(':')) == 2 ? QStringLiteral("h:m:s") : QStringLiteral("h:m"));
}

// Adds a number of units with Qt's calendar arithmetic (months and years keep the day
// inside the new month).
QDateTime addUnits(const QDateTime& time, QChar unit, qint64 count)
{
    switch (unit.unicode()) {
    case 's': return time.addSecs(count);
    case 'm': return time.addSecs(count * 60);
    // The count comes from a 32-bit number, at most shifted by a field's value, so the product
    // stays far inside 64 bits.
    case 'h': return time.addSecs(count * 3600);
    // Both letters add days; they differ only in fieldValue(), where d is the day of the month and
    // D the day of the week.
    case 'd':
    case 'D': return time.addDays(count);
    // Qt takes an int here, while the difference computed for an @ modifier is 64-bit and is
    // limited to fit.
    case 'M': return time.addMonths(int(qBound<qint64>(qint64(INT_MIN), count, qint64(INT_MAX))));
    case 'y': return time.addYears(int(qBound<qint64>(qint64(INT_MIN), count, qint64(INT_MAX))));
    default: return time;
    }
}

int fieldValue(const QDateTime& time, QChar unit)
{
    switch (unit.unicode()) {
    case 's': return time.time().second();
    case 'm': return time.time().minute();
    case 'h': return time.time().hour();
    case 'd': return time.date().day();
    case 'D': return time.date().dayOfWeek();
    case 'M': return time.date().month();
    case 'y': return time.date().year();
    default: return 0;
    }
}

} // namespace

bool parseTime(const QString& text, QDateTime* time)
{
    if (text.isEmpty() || !time)
        return false;

    // Group 1 is the base, 2 its date, 3 its clock and 4 the run of modifiers. The anchoring makes
    // the whole text count, so trailing characters fail the match. Letters are case-sensitive: m
    // is minutes, M months.
    static const QRegularExpression grammar(QRegularExpression::anchoredPattern(QStringLiteral(
        "(now|(\\d{4}-\\d\\d?-\\d\\d?)(?: (\\d\\d?:\\d\\d?(?::\\d\\d?)?))?)?"
        "((?:[+-]\\d+[smhdMy]|@(?:[smhdDMy]\\d+|(?:\\d\\d?:\\d\\d?(?::\\d\\d?)?)?"
        "|(?:Sun|Mon|Tue|Wed|Thu|Fri|Sat)|(?:Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)))*)")));
    // Groups 1 and 2 hold a signed count and its unit, 4 and 5 a field and its value, 6 a clock, 7
    // a day or month name. The loop below tells the forms apart by which group is filled.
    static const QRegularExpression modifier(QStringLiteral(
        "([+-]\\d+)([smhdMy])|@(([smhdDMy])(\\d+)|(\\d\\d?:\\d\\d?(?::\\d\\d?)?)|([A-Z][a-z]{2}))"));
    static const QStringList dayNames = { QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                                          QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat"),
                                          QStringLiteral("Sun") };
    static const QStringList monthNames = { QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                            QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                            QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                            QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec") };

    const QRegularExpressionMatch whole = grammar.match(text);
    if (!whole.hasMatch())
        return false;

    // Without a base the modifiers work on the caller's time. The work is done on a copy, so that
    // a text refused above leaves *time as it was.
    QDateTime result = *time;
    if (whole.captured(1) == QLatin1String("now")) {
        result = Jiv::currentDateTimeUtc();
    } else if (whole.capturedLength(2) > 0) {
        const QDate date = QDate::fromString(whole.captured(2), QStringLiteral("yyyy-M-d"));
        const QTime clock = whole.capturedLength(3) > 0 ? parseClock(whole.captured(3)) : QTime(0, 0);
        // A date that does not exist gives an invalid result, still a well-formed text.
        result = date.isValid() && clock.isValid() ? QDateTime(date, clock, Qt::LocalTime) : QDateTime();
    }

    const QString modifiers = whole.captured(4);
    qsizetype position = 0;
    // Each modifier sees the result of the one before, so order matters. On the 30th of a 30-day
    // month, "+1d@d1" gives the 1st of the next month, but "@d1+1d" the 2nd of this one.
    while (position < modifiers.size()) {
        const QRegularExpressionMatch m = modifier.match(modifiers, position, QRegularExpression::NormalMatch,
                                                         QRegularExpression::AnchorAtOffsetMatchOption);
        // The grammar also admits a bare "@", which this pattern does not match; the loop then
        // ends, and the modifiers applied so far stand.
        if (!m.hasMatch() || m.capturedLength() == 0)
            break;
        if (m.capturedLength(1) > 0) {
            // Counts are 32-bit; a run of digits beyond that reads as 0.
            result = addUnits(result, m.captured(2).at(0), m.captured(1).toInt());
        } else if (m.capturedLength(4) > 0) {
            const QChar unit = m.captured(4).at(0);
            const qint64 wanted = m.captured(5).toInt();
            // Setting a field means adding the difference: "@D3" on a Friday adds 3 - 5 = -2 days
            // and lands on Wednesday. The field is read in the time spec of the result, UTC after
            // "now" and local after a written date.
            result = addUnits(result, unit, wanted - fieldValue(result, unit));
        } else if (m.capturedLength(6) > 0) {
            // Qt's setTime() takes an invalid clock as midnight.
            result.setTime(parseClock(m.captured(6)));
        } else {
            const QString name = m.captured(7);
            // The list starts at Monday with index 0, while Qt numbers Monday 1, hence the + 1. On
            // a Thursday, "@Mon" adds 0 + 1 - 4 = -3 days and "@Sun" adds 6 + 1 - 4 = 3.
            if (const qsizetype day = dayNames.indexOf(name); day >= 0)
                result = result.addDays(day + 1 - result.date().dayOfWeek());
            else if (const qsizetype month = monthNames.indexOf(name); month >= 0)
                result = result.addMonths(int(month) + 1 - result.date().month());
            else
                break;
        }
        position = m.capturedEnd();
    }
    *time = result;
    return true;
}

bool parseTimeRange(const QString& text, QDateTime* start, QDateTime* end)
{
    // No time expression contains a comma, so the split is unambiguous. "now@0:00,+1d" runs from
    // midnight UTC today to the next midnight.
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2 || !start || !end)
        return false;
    if (!parseTime(parts.at(0), start))
        return false;
    *end = *start;
    return parseTime(parts.at(1), end);
}

} // namespace Tarn
