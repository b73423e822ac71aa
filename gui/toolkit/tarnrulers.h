/*
 * TarnRulers: the rulers of the client set up one way. A length ruler counts in the
 * client's length levels (TarnGui::defaultMeasureBarScales() and names, metric or imperial
 * by the locale) with the shared formatter; the two rulers beside a view that is measured
 * in millimetres (the defect map, the trend display) lie flat against it, tick towards it
 * and follow its pointer, its scale and its scrolling.
 *
 * attach(): View is a widget class with the signals mouseLocationChanged(QPoint),
 * mouseOnView(bool), horizontalStartPosChanged(double) and verticalStartPosChanged(double)
 * and the getters xScale() and yScale() (view pixels per millimetre). The rulers take the
 * view's scales of this moment; later scales reach them through the owner, because the
 * views announce them in different signals. The horizontal ruler, above the view, gets the
 * length levels; the vertical one, at its left, keeps what the owner gives it. The
 * connections end with the view or the ruler.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNRULERS_H
#define TARNRULERS_H

#include "gui/application/tarngui_global.h"
#include "platform/widgets/jivmeasurebar.h"

#include <QObject>

namespace TarnRulers {

// Ticks at least 5, 20 and 50 pixels apart over the client's length levels.
TARNGUI_EXPORT void setLengthLevels(JivMeasureBar* ruler);

// No frame and no margins; the horizontal ruler ticks at its bottom edge and takes the
// length levels, the vertical one ticks at its right edge.
TARNGUI_EXPORT void setUpBesideView(JivMeasureBar* horizontal, JivMeasureBar* vertical);

template<class View>
void attach(View* view, JivMeasureBar* horizontal, JivMeasureBar* vertical)
{
    setUpBesideView(horizontal, vertical);
    for (JivMeasureBar* ruler : {horizontal, vertical}) {
        QObject::connect(view, &View::mouseLocationChanged, ruler, &JivMeasureBar::setMouseLocation);
        QObject::connect(view, &View::mouseOnView, ruler, &JivMeasureBar::setDrawMouseLocation);
    }
    horizontal->setScale(view->xScale());
    vertical->setScale(view->yScale());
    QObject::connect(view, &View::horizontalStartPosChanged, horizontal, &JivMeasureBar::setStartPos);
    QObject::connect(view, &View::verticalStartPosChanged, vertical, &JivMeasureBar::setStartPos);
}

} // namespace TarnRulers

#endif // TARNRULERS_H
