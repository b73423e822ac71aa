/*
 * TarnBackgroundLevel: the background grey level of a live image, the mean over its
 * inspected area (the first ROI rectangle, negative values counted from the far end), or
 * over the whole picture without a ROI. The rectangle comes from the engine, possibly over
 * the network, so it is clipped to the picture; an empty area gives no level. Pure
 * function over an 8-bit grey picture; any thread.
 */
#ifndef TARNBACKGROUNDLEVEL_H
#define TARNBACKGROUNDLEVEL_H

#include <optional>

class TarnImageObservation;

namespace TarnBackgroundLevel {

// The truncated mean; empty for anything but an 8-bit grey picture or for an empty area.
std::optional<int> of(const TarnImageObservation& observation);

} // namespace TarnBackgroundLevel

#endif // TARNBACKGROUNDLEVEL_H
