/*
 * Reads bracketed text into a matrix of doubles, collecting the elements in row order and checking
 * each row's width against the one before. A failure at any step returns the 0 x 0 matrix, never a
 * partial one.
 */
#include "platform/core/jivmatlabparse.h"

#include <QList>
#include <QStringView>
#include <limits>

namespace Jiv {

JivMatrix<double> matlabParse(const QString& text)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.size() < 2 || t.front() != QLatin1Char('[') || t.back() != QLatin1Char(']'))
        return JivMatrix<double>();
    const QStringView body = t.mid(1, t.size() - 2);
    if (body.trimmed().isEmpty())
        return JivMatrix<double>();

    QList<double> values;
    qsizetype rows = 0;
    qsizetype columns = -1;
    // split() keeps empty parts: ";;" gives three rows of no elements, while "1 2;" has a second
    // row of 0 elements against 2 and is rejected.
    for (QStringView row : body.split(QLatin1Char(';'))) {
        qsizetype count = 0;
        qsizetype i = 0;
        while (i < row.size()) {
            // Any white space separates elements.
            while (i < row.size() && row.at(i).isSpace())
                ++i;
            const qsizetype start = i;
            while (i < row.size() && !row.at(i).isSpace())
                ++i;
            // Only white space was left in the row.
            if (start == i)
                break;
            bool ok = false;
            const double value = row.mid(start, i - start).toDouble(&ok);
            if (!ok)
                return JivMatrix<double>();
            values.append(value);
            ++count;
        }
        if (columns >= 0 && count != columns)
            return JivMatrix<double>();
        columns = count;
        ++rows;
    }
    if (rows > std::numeric_limits<int>::max() || columns > std::numeric_limits<int>::max())
        return JivMatrix<double>();
    return JivMatrix<double>(int(rows), int(columns), values);
}

} // namespace Jiv
