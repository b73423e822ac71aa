/*
 * Chooses the source per read: a non-null PostgreSQL result answers, otherwise the bounds-checked
 * texts do.
 */
#include "gui/tarnsqlrows.h"

QByteArrayView TarnSqlRows::field(qsizetype row, int column) const
{
    if (!_result.isNull())
        return _result.value(int(row), column);
    if (row < 0 || row >= _texts.size() || column < 0 || column >= _texts.at(row).size())
        return QByteArrayView();
    return _texts.at(row).at(column);
}
