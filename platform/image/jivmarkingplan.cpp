/*
 * Turns the detector's window size and thresholds into the settings that the marking loops run on;
 * no pixel is read here. A window with a zero side selects fixed levels or one of the modes that
 * mark nothing. Other windows select the local mean, with each side resolved against the frame
 * first.
 */
#include "platform/image/jivmarkingplan.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace JivImage {

namespace {
// A double factor as the functors hold it; values beyond float's range become infinite
// instead of being converted out of range.
float toFactor(double v)
{
    if (v > double(std::numeric_limits<float>::max()))
        return std::numeric_limits<float>::infinity();
    return float(v);
}
} // namespace

int resolveWindowWidth(int width, int frameColumns)
{
    // A negative width divides the frame: -4 on 640 columns gives 160, and results below 3 are
    // raised to 3. Negating in 64 bits keeps the smallest int from overflowing.
    if (width < 0)
        return int(std::max<qint64>(qint64(std::max(frameColumns, 0)) / -qint64(width), 3));
    return std::min(width, frameColumns);
}

int resolveWindowHeight(int height, int frameRows)
{
    if (height == -1)
        return int(std::min<qint64>(2 * qint64(frameRows), std::numeric_limits<int>::max()));
    if (height < 0)
        return int(std::max<qint64>(qint64(std::max(frameRows, 0)) / -qint64(height), 3));
    return std::min(height, frameRows);
}

MarkingPlan planMarking(const QSize& windowSize, double lowThreshold, double highThreshold,
                        int frameRows, int frameColumns)
{
    MarkingPlan plan;
    if (windowSize.width() == 0 || windowSize.height() == 0) {
        // Comparisons are written so that NaN switches a level off.
        plan.darkOn = lowThreshold > 0.0;
        plan.lightOn = highThreshold < 1.0;
        const double low = 255.0 * std::min(lowThreshold, 1.0);
        const double high = 255.0 * std::max(highThreshold, 0.0);
        if (!plan.darkOn && !plan.lightOn) {
            plan.mode = MarkingPlan::Off;
            return plan;
        }
        // Compared before truncation: thresholds 0.5 and 0.5 both give 127.5, so nothing is
        // marked.
        if (plan.darkOn && plan.lightOn && !(high > low)) {
            plan.mode = MarkingPlan::Nothing;
            return plan;
        }
        plan.mode = MarkingPlan::FixedLevels;
        plan.lowLevel = plan.darkOn ? int(low) : 0;
        plan.highLevel = plan.lightOn ? int(high) : 0;
        return plan;
    }
    plan.mode = MarkingPlan::LocalMean;
    plan.darkOn = lowThreshold > 0.0;
    plan.lightOn = true;
    // Dark factors stay at or below 1 and bright ones at or above 1, so for means of 0 or more a
    // pixel equal to its mean gets no mark.
    plan.lowFactor = plan.darkOn ? toFactor(std::min(lowThreshold, 1.0)) : 0.0f;
    plan.highFactor = highThreshold > 1.0 ? toFactor(highThreshold) : 1.0f;
    plan.windowColumns = std::max(resolveWindowWidth(windowSize.width(), frameColumns), 0);
    plan.windowRows = std::max(resolveWindowHeight(windowSize.height(), frameRows), 0);
    return plan;
}

} // namespace JivImage
