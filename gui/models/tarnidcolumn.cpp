/*
 * Copies the first column of an int matrix into a list, row by row; a value of another type or a
 * matrix without columns gives an empty list.
 */
#include "gui/models/tarnidcolumn.h"

#include "platform/core/jivmatrix.h"

QList<int> TarnGui::idColumn(const JivVariant& value)
{
    QList<int> column;
    if (value.type() != JivVariant::IntMatrix)
        return column;
    const JivMatrix<int> matrix = value.value<JivMatrix<int>>();
    if (matrix.columns() < 1)
        return column;
    for (int row = 0; row < matrix.rows(); ++row)
        column.append(matrix.at(row, 0));
    return column;
}
