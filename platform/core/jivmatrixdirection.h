/*
 * Jiv::MatrixDirection: the axis of a matrix or an image an argument refers to
 * (columns run horizontally, rows vertically), e.g. the grid step of an image view.
 */
#ifndef JIVMATRIXDIRECTION_H
#define JIVMATRIXDIRECTION_H

namespace Jiv {

enum MatrixDirection { Horizontal = 0, Vertical = 1 };

} // namespace Jiv

#endif // JIVMATRIXDIRECTION_H
