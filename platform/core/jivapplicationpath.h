/*
 * Jiv::applicationBasePath(): the installation folder: the executable's folder without
 * a trailing "/bin" (build trees and installations put programs in bin/ and plug-ins in
 * plugins/ beside it). Tests point it elsewhere with setApplicationBasePath(); an empty
 * path restores the real one.
 *
 * Thread safety: reading is safe from any thread; set the override before starting
 * threads that read it.
 */
#ifndef JIVAPPLICATIONPATH_H
#define JIVAPPLICATIONPATH_H

#include "platform/core/jivcoreglobal.h"
#include <QString>

namespace Jiv {

JIVCORE_EXPORT QString applicationBasePath();
JIVCORE_EXPORT void setApplicationBasePath(const QString& path);

} // namespace Jiv

#endif // JIVAPPLICATIONPATH_H
