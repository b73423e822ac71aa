/*
 * TarnText: numbers read from a field of text where it lies, without a copy and without
 * a terminating zero byte after it: the fields of report files inside their read buffer
 * and those of database rows inside the driver's result.
 *
 * Each function reads what QByteArray::toInt (base 10) or QByteArray::toDouble read from
 * the same bytes, and answers the same: 0 and *ok false for a field that is no number.
 * The forms that writers give (a minus, digits, a decimal point, an exponent) are read by
 * a short path of their own, correctly rounded as Qt rounds, so nothing differs in the
 * last bit; every other form (a plus, blanks, names such as "nan", too many digits for
 * an int) is left to Qt.
 *
 * Thread safety: pure functions.
 */
#ifndef TARNTEXTNUMBERS_H
#define TARNTEXTNUMBERS_H

#include "gui/application/tarngui_global.h"

#include <QByteArrayView>

namespace TarnText {

TARNGUI_EXPORT int toInt(QByteArrayView text, bool* ok = nullptr);
TARNGUI_EXPORT double toDouble(QByteArrayView text, bool* ok = nullptr);

} // namespace TarnText

#endif // TARNTEXTNUMBERS_H
