/*
 * Product identifiers, times and product codes.
 *
 * A product (a roll of the web, or one sheet) is identified by the moment it started: a
 * Tarn::ProductId is that instant in milliseconds since the epoch, independent of any
 * time zone; Tarn::invalidProductId (-1) means no product. Its text form is the UTC time
 * written with Tarn::dateTimeFormat, "yyyyMMddhhmmsszzz" (17 digits for years 1000 to
 * 9999); the result writers and the image store put it in file and folder names.
 *
 * Which functions convert between time zones is stated with each: toString(QDateTime)
 * writes the fields in the time spec the value carries, toDateTime(QString) takes the
 * fields as UTC. So the text of a local time reads back off by the zone offset; the text
 * of an identifier always reads back exactly.
 *
 * The time expressions (parseTime, parseTimeRange) belong to the host interface:
 *   [base][modifiers]   base: "now" (UTC), "yyyy-M-d" or "yyyy-M-d h:m[:s]" (local time)
 *   modifiers, applied left to right without separators:
 *     +N<u> / -N<u>     add N units, u one of s m h d M y
 *     @<u>N             set the field to N (s m h d, D day of week 1..7, M y); values out
 *                       of range roll over, as the field is set by adding the difference
 *     @h:m[:s]          set the time of day, the date stays
 *     @Mon..@Sun        move within the Monday-based week; @Jan..@Dec set the month
 *
 * Thread safety: all functions are reentrant; createProductId and "now" read the
 * platform's clock (Jiv::currentDateTimeUtc, replaceable by tests).
 */
#ifndef TARNPRODUCTID_H
#define TARNPRODUCTID_H

#include "core/tarn.h"

#include <QDateTime>
#include <QString>

class JivVariant;

namespace Tarn {

// The current UTC time in milliseconds since the epoch.
TARNCORE_EXPORT ProductId createProductId();
// The instant of an identifier, with time spec UTC.
TARNCORE_EXPORT QDateTime toDateTime(ProductId id);
// The milliseconds since the epoch of the instant a date-time stands for (local times are
// converted); invalidProductId for an invalid date-time.
TARNCORE_EXPORT ProductId toProductId(const QDateTime& time);
// The text form of the UTC fields of an identifier.
TARNCORE_EXPORT QString toString(ProductId id);
// The text form of the fields in the time spec the value carries (no conversion); empty
// for an invalid date-time.
TARNCORE_EXPORT QString toString(const QDateTime& time);
// The fields of a text in the text form, marked as UTC; invalid unless the text is exactly
// 17 digits that make a valid date and time.
TARNCORE_EXPORT QDateTime toDateTime(const QString& text);
// toProductId(toDateTime(text)); invalidProductId for a text that does not fit the form.
TARNCORE_EXPORT ProductId toProductId(const QString& text);
// A time for people: converted to local time, in the default locale's short format.
TARNCORE_EXPORT QString dateTimeToString(const QDateTime& time);

// The code after the given one: a trailing run of decimal digits counts up by one and
// keeps at least its number of digits (A009 -> A010, A999 -> A1000, X-0099 -> X-0100);
// a code without trailing digits is returned unchanged. The count is decimal with carry,
// so a running number of any length counts on instead of overflowing.
TARNCORE_EXPORT QString nextProductCode(const QString& code);

// A product id from the first object of an operation's input: integers as they are
// (signed types sign-extended, unsigned ones zero-extended), floating values truncated
// toward zero, bool 0 or 1, a QString read as a base-10 64-bit integer. Any other type, a
// text that is no such integer and a floating value that is not finite or lies beyond
// the 64-bit range throw JivExecutionException with the given message (the framework's
// message for an input object that cannot be converted) and an empty location.
// Operations call it as readProductId(input->firstObject(), JivKeel::unknownTypeErrorMessage(input)).
TARNCORE_EXPORT ProductId readProductId(const JivVariant& firstObject, const QString& unknownTypeMessage);

// Parses a time expression into *time; false, with *time untouched, for an empty or
// malformed text. A well-formed expression with a date that does not exist gives true and
// an invalid date-time.
TARNCORE_EXPORT bool parseTime(const QString& text, QDateTime* time);
// "start,end": two expressions; the end starts from the parsed start, so an end without a
// base is relative to it. False unless there are exactly two parts and both parse; *start
// may have been written when the second part fails.
TARNCORE_EXPORT bool parseTimeRange(const QString& text, QDateTime* start, QDateTime* end);

} // namespace Tarn

#endif // TARNPRODUCTID_H
