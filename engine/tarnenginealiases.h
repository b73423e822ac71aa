/*
 * TarnEngineAliases: the engine properties whose value lives in a child operation, in one
 * table. Each row names the engine property and up to three places in the graph: a child
 * by object name and that child's property ("driver." properties belong to the image
 * source's camera driver). A getter reads the first place; a setter writes every place
 * that applies, in the table's order.
 *
 * Places: Always (the child is part of every graph: imageSource, edgeDetector, ...),
 * InMode (a child of one mode only: sheetDetector, combiner; skipped while it is
 * missing) and IfDeclared (the result writer, which may be none or a writer without the
 * property; skipped then). A getter whose first place is skipped reads an invalid
 * value, which converts to the type's default (false, 0, an empty list).
 *
 * Resolution: resolve(engine) runs whenever the graph is built or rebuilt (construction,
 * a mode switch, a new writer, an archive read) and throws JivExecutionException naming
 * the alias when a child that must be there is missing, when a child that is there lacks
 * the property (IfDeclared places excepted), or when the engine does not declare the
 * alias as a property of its own, as the demonstration presets do for theirs. Driver
 * properties are not resolved: the driver is chosen later ("imageSource.driverName") and
 * a driver without the key refuses it when it is written.
 *
 * Writing: write() is true when every place that applies took the value. A place that did
 * not (its setter refused it, the value does not convert, the property is protected)
 * makes it false, and the writer's JivRefusal scope hears why; the other places are still
 * written, so that the two detectors or the three margins never depend on each other.
 *
 * Thread safety: as for the children's own property access; resolve() runs where the graph
 * is changed (the engine's thread, the engine stopped).
 */
#ifndef TARNENGINEALIASES_H
#define TARNENGINEALIASES_H

#include <QVariant>

class JivOperationCompound;

namespace TarnEngineAliases {

// Whether name is an alias of the table.
bool contains(const char* name);
QVariant read(const JivOperationCompound& engine, const char* name);
bool write(JivOperationCompound& engine, const char* name, const QVariant& value);
void resolve(const JivOperationCompound& engine);

} // namespace TarnEngineAliases

#endif // TARNENGINEALIASES_H
