/*
 * TarnGui::MeasureBarFormatter: the tick labels of every ruler of the client, as
 * lengths with their unit in the default locale's measurement system.
 *
 * Life cycle: one instance, owned by TarnGui::defaultMeasureBarFormatter() and shared by
 * all rulers; it has no state. Thread: GUI thread.
 */
#ifndef TARNGUIMEASUREBARFORMATTER_H
#define TARNGUIMEASUREBARFORMATTER_H

#include "gui/application/tarngui_global.h"
#include "platform/widgets/jivmeasurebar.h"

namespace TarnGui {

class TARNGUI_EXPORT MeasureBarFormatter : public JivMeasureBar::NumberFormatter
{
public:
    ~MeasureBarFormatter() override;
    // value x scale is the length in mm; the unit text is not used, the length names its own.
    QString formatNumber(double value, double scale, const QString& unit) const override;
};

} // namespace TarnGui

#endif // TARNGUIMEASUREBARFORMATTER_H
