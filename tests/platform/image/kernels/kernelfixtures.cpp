/*
 * Works out expected marks directly from a marking plan and turns matrices and component lists
 * into text that tests can compare. With fixed levels each pixel is judged alone; otherwise it is
 * held against the mean of its own window, summed afresh for that pixel. A mark is 1 for dark and
 * 2 for bright, and the mask is applied to it bitwise at the end.
 */
#include "tests/platform/image/kernels/kernelfixtures.h"
#include <QStringList>
#include <algorithm>

namespace KernelFixtures {

template<class T>
JivMatrix<uchar> bruteForceMarks(const JivMatrix<T>& region, const JivMatrix<uchar>& mask,
                                 const JivImage::MarkingPlan& plan)
{
    const int rows = region.rows();
    const int columns = region.columns();
    JivMatrix<uchar> out(rows, columns);
    if (!plan.marks())
        return out;
    const int windowColumns = plan.windowColumns < 1 ? plan.windowRows : plan.windowColumns;
    // Half sides round down and the window runs from r - a to r + a, so a side of 4 spans 5 rows,
    // just as a side of 5 does.
    const qint64 a = plan.windowRows / 2;
    const qint64 b = windowColumns / 2;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const T p = region(r, c);
            uchar m = 0;
            if (plan.mode == JivImage::MarkingPlan::FixedLevels) {
                if (plan.darkOn && qint64(p) < plan.lowLevel)
                    m = 1;
                else if (plan.lightOn && qint64(p) > plan.highLevel)
                    m = 2;
            } else {
                __int128 sum = 0;
                qint64 count = 0;
                for (qint64 i = std::max<qint64>(r - a, 0); i < std::min<qint64>(r + a + 1, rows); ++i) {
                    for (qint64 j = std::max<qint64>(c - b, 0); j < std::min<qint64>(c + b + 1, columns); ++j) {
                        const uchar mv = mask.isEmpty() ? uchar(1) : mask(int(i), int(j));
                        // Every non-zero mask value adds its pixel to the sum, but only odd values
                        // raise the count: 255 does both, 2 adds without counting.
                        if (mv)
                            sum += region(int(i), int(j));
                        count += mv & 1;
                    }
                }
                // With no counted pixel there is no mean to divide out, and m stays 0.
                if (count > 0) {
                    const double mean = double(sum) / double(count);
                    if (plan.darkOn && double(p) < mean * double(plan.lowFactor))
                        m = 1;
                    else if (double(p) > mean * double(plan.highFactor))
                        m = 2;
                }
            }
            // The mask bits pick which marks survive: 1 keeps dark, 2 keeps bright, 255 keeps
            // both.
            out(r, c) = mask.isEmpty() ? m : uchar(m & mask(r, c));
        }
    }
    return out;
}

// The template bodies live in this source file, so other sources can link only the pixel types
// instantiated here.
template JivMatrix<uchar> bruteForceMarks<uchar>(const JivMatrix<uchar>&, const JivMatrix<uchar>&,
                                                 const JivImage::MarkingPlan&);
template JivMatrix<uchar> bruteForceMarks<int>(const JivMatrix<int>&, const JivMatrix<uchar>&,
                                               const JivImage::MarkingPlan&);

template<class T>
JivMatrix<T> matrix(const char* text)
{
    const QStringList rows = QString::fromLatin1(text).split(QLatin1Char(';'));
    QList<T> values;
    int columns = 0;
    for (const QString& row : rows) {
        const QStringList items = row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The last row sets the width, so all rows need equally many values; a trailing ';' would
        // add an empty row and make the width 0.
        columns = int(items.size());
        for (const QString& item : items)
            values.append(T(item.toLongLong()));
    }
    return JivMatrix<T>(int(rows.size()), columns, values);
}

template JivMatrix<uchar> matrix<uchar>(const char*);
template JivMatrix<int> matrix<int>(const char*);
template JivMatrix<quint32> matrix<quint32>(const char*);

template<class T>
QString toText(const JivMatrix<T>& m)
{
    QStringList rows;
    for (int r = 0; r < m.rows(); ++r) {
        QStringList items;
        // The cast to qint64 gives all pixel types one number format; a quint64 beyond the signed
        // range prints as negative.
        for (int c = 0; c < m.columns(); ++c)
            items.append(QString::number(qint64(m(r, c))));
        rows.append(items.join(QLatin1Char(' ')));
    }
    return rows.join(QLatin1String("; "));
}

template QString toText<uchar>(const JivMatrix<uchar>&);
template QString toText<int>(const JivMatrix<int>&);
template QString toText<quint32>(const JivMatrix<quint32>&);
template QString toText<quint64>(const JivMatrix<quint64>&);

QString describe(std::span<const JivImage::ComponentStatistics> components)
{
    QStringList items;
    for (const JivImage::ComponentStatistics& c : components) {
        const JivRectangle<int> box = c.box();
        items.append(QStringLiteral("(%1 %2 %3 %4 %5)").arg(box.x).arg(box.y).arg(box.width).arg(box.height).arg(c.area));
    }
    return items.join(QLatin1Char(' '));
}

} // namespace KernelFixtures
