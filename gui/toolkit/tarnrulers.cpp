/*
 * Applies fixed settings to measure bars: both get the same flat frame, then each its own
 * orientation and tick side, and only the horizontal one passes through setLengthLevels().
 */
#include "gui/toolkit/tarnrulers.h"

#include "gui/toolkit/tarnguifunctions.h"

namespace TarnRulers {

void setLengthLevels(JivMeasureBar* ruler)
{
    // All four settings are overwritten, so an owner with its own distances or formatter sets them
    // after this call.
    ruler->setMinTickDistances({5, 20, 50});
    ruler->setTickScales(TarnGui::defaultMeasureBarScales());
    ruler->setTickNames(TarnGui::defaultMeasureBarNames());
    ruler->setNumberFormatter(TarnGui::defaultMeasureBarFormatter());
}

void setUpBesideView(JivMeasureBar* horizontal, JivMeasureBar* vertical)
{
    for (JivMeasureBar* ruler : {horizontal, vertical}) {
        ruler->setLineWidth(1);
        ruler->setFrameShape(QFrame::NoFrame);
        ruler->setContentsMargins(0, 0, 0, 0);
    }
    horizontal->setOrientation(Qt::Horizontal);
    horizontal->setTickPosition(JivMeasureBar::TicksBottom);
    setLengthLevels(horizontal);
    vertical->setOrientation(Qt::Vertical);
    vertical->setTickPosition(JivMeasureBar::TicksRight);
}

} // namespace TarnRulers
