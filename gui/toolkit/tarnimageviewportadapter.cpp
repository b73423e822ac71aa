/*
 * Turns a selection in image pixels into a table of physical measurements, and passes requests
 * about single points to the next adapter. For a selection, pixel counts are multiplied by the
 * pixel size, the translated template becomes table rows, and only then are the values filled in.
 * Grid steps depend on the scale alone, so both directions get the same step.
 */
#include "gui/toolkit/tarnimageviewportadapter.h"

#include "gui/toolkit/tarnguifunctions.h"
#include "core/tarnunits.h"

#include <QCoreApplication>
#include <QStringList>
#include <cmath>

TarnImageViewportAdapter::TarnImageViewportAdapter(const QSizeF& pixelSize, JivImageViewportAdapter* next)
    : _pNext(next)
    , _pixelSize(pixelSize)
{
}

TarnImageViewportAdapter::~TarnImageViewportAdapter() = default;

void TarnImageViewportAdapter::setPixelSize(const QSizeF& pixelSize)
{
    _pixelSize = pixelSize;
}

QString TarnImageViewportAdapter::toolTipForPoint(const QPoint& point) const
{
    return _pNext ? _pNext->toolTipForPoint(point) : QString();
}

QMenu* TarnImageViewportAdapter::popupMenu(const QPoint& point) const
{
    return _pNext ? _pNext->popupMenu(point) : nullptr;
}

double TarnImageViewportAdapter::gridSpacing(double scale, Jiv::MatrixDirection) const
{
    return TarnGui::gridSpacing(scale, 25);
}

QString TarnImageViewportAdapter::toolTipForSelection(const QRect& selection) const
{
    // QRect's right() and bottom() are the last pixels inside, hence the + 1: left 10 and right 19
    // are 10 pixels, or 5 mm at 0.5 mm each.
    const double width = double(selection.right() - selection.left() + 1) * _pixelSize.width();
    const double length = double(selection.bottom() - selection.top() + 1) * _pixelSize.height();
    const QString text =
        QCoreApplication::translate("TarnImageViewportAdapter", "Width:\t%1\nLength:\t%2\nDiagonal:\t%3\nArea:\t%4");
    // The rows are made first and filled after, so a translation may reorder its lines.
    const QString rows = formatToolTipText(text)
                             .arg(Tarn::lengthToString(width, -1), Tarn::lengthToString(length, -1),
                                  Tarn::lengthToString(std::sqrt(width * width + length * length), -1),
                                  Tarn::areaToString(width * length));
    return QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

QString TarnImageViewportAdapter::formatToolTipText(const QString& text) const
{
    QString rows;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Only the first tab separates the cells; later ones stay in the value. An empty text
        // still gives one empty row, since split() keeps empty parts.
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab >= 0) {
            line.replace(tab, 1, QStringLiteral("</td><td>"));
            rows += QStringLiteral("<tr><td>") + line + QStringLiteral("</td></tr>");
        } else {
            rows += QStringLiteral("<tr><td colspan=\"2\">") + line + QStringLiteral("</td></tr>");
        }
    }
    return rows;
}
