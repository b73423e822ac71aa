/*
 * TarnEngineValues: what the values of the engine's properties mean, as one table with a
 * row for every property the engine lets anybody write, and the test every setter of
 * the engine makes before it keeps or forwards a value.
 *
 * A value is refused when it means nothing for its property, whoever wrote it (a remote
 * client, a page, an engine file, the engine server's --set): an enumeration value that
 * is not declared (productBrightness 12345), a number that is not finite where a double
 * is kept or forwarded, and a value outside what the property measures:
 *  - above 0: maximumSpeed (m/s), triggerRate (image lines per encoder pulse), both
 *    sides of pixelSize (mm per pixel);
 *  - 0 or above: exposurePeriod and exposureTime (microseconds; a period of 0 is a
 *    free-running camera without a line period), maximumTriggerFrequency (lines per
 *    second; 0 stands for the camera's usual 9500), the edge search's threshold (a
 *    grey-level difference), the safety margin and the search minima (columns from the
 *    border), the context margin (pixels), maxDefectsPerFrame (0 switches the output
 *    off), joiningDistance (mm) and the update intervals (ms; 0 sends every image; the
 *    output and speed updates keep their floor of 100 ms, which the 100 ms timer sets
 *    anyway);
 *  - 1 or above: edgeWindowWidth (a comparison window of no pixel compares nothing);
 *  - -1 or above: the search maxima, where -1 (the default) has the first frame set the
 *    limit;
 *  - thresholdingWindowSize: every side has a meaning (0 fixed grey levels, a negative
 *    side a part of the frame, a height of -1 twice the frame), except a positive side
 *    beyond the camera's full image, which no frame can hold;
 *  - frameRect: a rectangle in the camera's full image, left and top 0 or above, width
 *    and height above 0 or -1 for "up to the far edge";
 *  - frameSize: a side of 0 or below keeps that side of frameRect, so a size without a
 *    side above 0 asks for nothing;
 *  - the lanes' numbers finite (mm).
 * Every other writable property takes every value of its type: texts, switches, the
 * classifiers, the unsigned defectBandwidth, the gain (the camera driver knows its
 * range), and the values their setter or a child checks itself (databaseUri,
 * digitalOutputs, customDefectMeasure). Ints take every int (the meta-object write has
 * already refused what an int cannot hold, see Jiv::fitsType).
 *
 * accept() refuses through JivRefusal (a warning under "TarnQualon" and the reason in the
 * writer's scope) and is false then; the caller leaves the setting as it was. The limits
 * that depend on the camera take its full image (the engine's resolution) as cameraImage;
 * a camera that tells none sets no such limit. covers() tells whether the table has a row
 * for a property.
 *
 * Thread safety: pure.
 */
#ifndef TARNENGINEVALUES_H
#define TARNENGINEVALUES_H

#include "engine/tarnqualonglobal.h"

#include <QSize>
#include <QVariant>

namespace TarnEngineValues {

TARNQUALON_EXPORT bool covers(const char* property);
TARNQUALON_EXPORT bool accept(const char* property, const QVariant& value, const QSize& cameraImage = QSize());

} // namespace TarnEngineValues

#endif // TARNENGINEVALUES_H
