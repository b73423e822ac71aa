/*
 * TarnEngineValues: what the values of the engine's properties mean, as one table, and the
 * test every setter of the engine makes before it keeps or forwards a value.
 *
 * A value is refused when it means nothing for its property, whoever wrote it (a remote
 * client, a page, an engine file, the engine server's --set): an enumeration value that
 * is not declared (productBrightness 12345), a number that is not finite where a double
 * is kept or forwarded, and values outside what the property means where it has a bound:
 * speeds and rates above 0 (maximumSpeed m/s, triggerRate image lines per encoder
 * pulse), the exposure period and the exposure time not below 0 (microseconds; a period
 * of 0 is a free-running camera without a line period, which takes no lines and gives no
 * speed),
 * the pixel size above 0 on both sides (mm per pixel), the lanes' numbers finite (mm).
 * Thresholds, gain and the joining distance take every finite value (the operations give
 * each a meaning); ints take every int (the meta-object write has already refused what
 * an int cannot hold, see Jiv::fitsType).
 *
 * accept() refuses through JivRefusal (a warning under "TarnQualon" and the reason in the
 * writer's scope) and is false then; the caller leaves the setting as it was.
 *
 * Thread safety: pure.
 */
#ifndef TARNENGINEVALUES_H
#define TARNENGINEVALUES_H

#include <QVariant>

namespace TarnEngineValues {

bool accept(const char* property, const QVariant& value);

} // namespace TarnEngineValues

#endif // TARNENGINEVALUES_H
