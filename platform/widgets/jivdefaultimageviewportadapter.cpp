/*
 * Supplies the plain answers a viewport needs when no special adapter is set: pixel texts, no menu
 * and a round grid step.
 */
#include "platform/widgets/jivdefaultimageviewportadapter.h"
#include <cmath>

QString JivDefaultImageViewportAdapter::toolTipForPoint(const QPoint& point) const
{
    return tr("%1, %2").arg(point.x()).arg(point.y());
}

QString JivDefaultImageViewportAdapter::toolTipForSelection(const QRect& selection) const
{
    return tr("%1 x %2 pixels").arg(selection.width()).arg(selection.height());
}

QMenu* JivDefaultImageViewportAdapter::popupMenu(const QPoint&) const
{
    return nullptr;
}

double JivDefaultImageViewportAdapter::gridSpacing(double scale, Jiv::MatrixDirection) const
{
    if (!(scale > 0.0) || !std::isfinite(scale))
        return 0.0;
    // At scale 2 the wanted step is 25 / 2 = 12.5, the decade is 10, and 2 * 10 is the first
    // product to reach it: lines every 20 units, 40 screen pixels apart.
    const double wanted = minimumSpacing() / scale;
    const double decade = std::pow(10.0, std::floor(std::log10(wanted)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        if (factor * decade >= wanted)
            return factor * decade;
    }
    return 10.0 * decade;
}
