/*
 * The text form of data values, shared by the report text files (one field per role) and
 * the PNG text chunks of the defect images. It is the contract between the writers and the
 * readers of those files, so every character is fixed:
 *
 *   bool          "true" / "false"
 *   int           decimal, no grouping
 *   double        fixed notation, 4 decimals, "." as decimal point; values that are not
 *                 finite ("nan", "inf", "-inf") get ".0" appended
 *   int matrix    "[1 2;3 4]": elements separated by one space, rows by ";"
 *   double matrix the same with each element as a double above (without the ".0")
 *   QString       the string between double quotes, nothing escaped
 *   anything else a null QString
 *
 * decode() decides the type from the text alone: "" invalid; "[" a matrix (int unless the
 * text holds a "."); a leading double quote a string (the closing quote is dropped when
 * there is one); exactly "true"/"false" a bool; a "." a double (0.0 when it is no
 * number); otherwise a 32-bit int (0 when it is none). Nothing fails. Bytes are UTF-8 and
 * end at a zero byte for strings and matrices.
 *
 * Thread safety: pure functions.
 */
#ifndef TARNVALUETEXT_H
#define TARNVALUETEXT_H

#include "core/tarncore_global.h"

#include "platform/core/jivvariant.h"

#include <QByteArray>
#include <QString>

namespace Tarn {

TARNCORE_EXPORT QString encode(const JivVariant& value);

template<class T>
QString encode(const JivMatrix<T>& matrix);
template<>
TARNCORE_EXPORT QString encode<double>(const JivMatrix<double>& matrix);
template<>
TARNCORE_EXPORT QString encode<int>(const JivMatrix<int>& matrix);

template<class Text>
JivVariant decode(const Text& text);
template<>
TARNCORE_EXPORT JivVariant decode<QByteArray>(const QByteArray& text);
template<>
TARNCORE_EXPORT JivVariant decode<QString>(const QString& text);

TARNCORE_EXPORT JivVariant decode(const QByteArray& text);
TARNCORE_EXPORT JivVariant decode(const QString& text);

} // namespace Tarn

#endif // TARNVALUETEXT_H
