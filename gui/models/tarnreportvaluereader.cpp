#include "gui/models/tarnreportvaluereader.h"

#include "gui/models/tarntextnumbers.h"
#include "core/tarnvaluetext.h"

#include <QVarLengthArray>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The plain integer at text[*at...] (a minus, one to nine digits); *at moves past it.
bool readInt(QByteArrayView text, qsizetype* at, int* value)
{
    qsizetype i = *at;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    const qsizetype start = i;
    int number = 0;
    while (i < text.size() && isDigit(text[i]) && i - start < 9)
        number = number * 10 + (text[i++] - '0');
    if (i == start || (i < text.size() && isDigit(text[i])))
        return false;
    *value = negative ? -number : number;
    *at = i;
    return true;
}

// A field as the bytes of the buffer, without a copy.
QByteArray raw(QByteArrayView field)
{
    return QByteArray::fromRawData(field.data(), field.size());
}

} // namespace

bool TarnReportValueReader::plainIntMatrix(QByteArrayView text, JivVariant* value)
{
    if (text.size() < 3 || text.front() != '[' || text.back() != ']')
        return false;
    QVarLengthArray<int, 16> elements;
    int columns = -1;
    int inRow = 0;
    const qsizetype end = text.size() - 1;
    for (qsizetype at = 1;;) {
        int element = 0;
        if (!readInt(text, &at, &element))
            return false;
        elements.append(element);
        ++inRow;
        if (at == end)
            break;
        if (text[at] == ';') {
            if (columns >= 0 && inRow != columns)
                return false;
            columns = inRow;
            inRow = 0;
        } else if (text[at] != ' ') {
            return false;
        }
        ++at;
    }
    if (columns >= 0 && inRow != columns)
        return false;
    columns = inRow;
    const int rows = int(elements.size()) / columns;
    JivMatrix<int> matrix(rows, columns, Jiv::Uninitialized);
    for (int r = 0; r < rows; ++r) {
        int* row = matrix.row(r);
        for (int c = 0; c < columns; ++c)
            row[c] = elements[r * columns + c];
    }
    *value = JivVariant(matrix);
    return true;
}

JivVariant TarnReportValueReader::decoded(QByteArrayView text)
{
    // Strings and matrices are read up to a terminating zero byte, which a view into the
    // buffer does not have: the copy brings one.
    return Tarn::decode(text.toByteArray());
}

JivVariant TarnReportValueReader::value(QByteArrayView field)
{
    if (field.isEmpty())
        return JivVariant();
    if (field.front() == '[') {
        if (field.contains('.'))
            return decoded(field);
        const QByteArray key = raw(field);
        const auto kept = _matrices.constFind(key);
        if (kept != _matrices.constEnd())
            return *kept;
        JivVariant matrix;
        if (!plainIntMatrix(field, &matrix))
            matrix = decoded(field);
        if (_matrices.size() < keptMatrices)
            _matrices.insert(field.toByteArray(), matrix);
        return matrix;
    }
    if (field.front() == '"')
        return decoded(field);
    if ((field.front() == 't' && field == "true") || (field.front() == 'f' && field == "false"))
        return JivVariant(field.front() == 't');
    // The generic decoder's numbers: a real when there is a point, else an int; 0 for none.
    if (field.contains('.'))
        return JivVariant(TarnText::toDouble(field));
    return JivVariant(TarnText::toInt(field));
}
