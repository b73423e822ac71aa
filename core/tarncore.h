/*
 * TarnCore: conversions of 4-channel pictures to QImages.
 *
 * The 32-bit images made here have format RGB32; each pixel's four bytes are those of a
 * JivColor4<uchar> in memory order (blue, green, red, fourth byte), so the fourth byte is
 * what Qt's ARGB32 reads as alpha once the image is relabelled (Jiv::setQImageFormat).
 *
 * toQImage<QImage>(m): a new QImage of m's size with each row copied.
 * toQImage<QImage*>(m): a new JivQImage (a QImage subclass over a private copy of the
 * pixels); the caller owns and deletes it.
 *
 * Thread safety: pure functions.
 */
#ifndef TARNCORE_H
#define TARNCORE_H

#include "core/tarncore_global.h"

#include "platform/core/jivcolor4.h"
#include "platform/core/jivmatrix.h"

#include <QImage>

namespace TarnCore {

template<class Result>
Result toQImage(const JivMatrix<JivColor4<uchar>>& matrix);

template<>
TARNCORE_EXPORT QImage toQImage<QImage>(const JivMatrix<JivColor4<uchar>>& matrix);
template<>
TARNCORE_EXPORT QImage* toQImage<QImage*>(const JivMatrix<JivColor4<uchar>>& matrix);

} // namespace TarnCore

#endif // TARNCORE_H
