/*
 * Reads single fields of a query result as text, int, double or UTC time, from either a held
 * driver result or a table of texts. With _binary set, the typed readers bypass field() and use
 * the binary accessors of the result.
 */
#include "gui/models/tarnsqlrows.h"

#include "gui/models/tarnsqlsession.h"
#include "gui/models/tarntextnumbers.h"

#include <limits>

QByteArrayView TarnSqlRows::field(qsizetype row, int column) const
{
    if (!_result.isNull())
        return _result.value(int(row), column);
    if (row < 0 || row >= _texts.size() || column < 0 || column >= _texts.at(row).size())
        return QByteArrayView();
    return _texts.at(row).at(column);
}

int TarnSqlRows::toInt(qsizetype row, int column) const
{
    if (_binary)
        return _result.int4(int(row), column);
    return TarnText::toInt(field(row, column));
}

double TarnSqlRows::toDouble(qsizetype row, int column) const
{
    if (_binary)
        return _result.float8(int(row), column);
    const QByteArrayView text = field(row, column);
    // PostgreSQL writes non-finite reals as these words, so they are matched before the text goes
    // to the number parser.
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    return TarnText::toDouble(text);
}

QDateTime TarnSqlRows::toTime(qsizetype row, int column) const
{
    if (!_binary)
        return TarnSqlSession::utcTime(field(row, column));
    if (_result.isNull(int(row), column))
        return QDateTime();
    const qint64 micro = _result.timestamp(int(row), column);
    // PostgreSQL sends infinity and -infinity as the two extreme values; neither is a point in
    // time.
    if (micro == std::numeric_limits<qint64>::max() || micro == std::numeric_limits<qint64>::min())
        return QDateTime();
    // Milliseconds rounded down, as the text's first three decimals are, also before 2000.
    constexpr qint64 epoch2000 = 946684800000;
    // Division truncates towards zero, so a negative remainder takes one more off: -1500 gives -1
    // - 1 = -2, while 1500 gives 1.
    const qint64 milli = micro / 1000 - (micro % 1000 < 0 ? 1 : 0);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(milli + epoch2000, Qt::UTC);
    const int year = time.date().year();
    return year >= 1 && year <= 9999 ? time : QDateTime();
}
