/*
 * TarnNeighborGrid: finds which rectangles of a set lie within a distance of each other,
 * without testing every pair.
 *
 * Concept: two rectangles A and B (millimetres on the material) are neighbours when their
 * gaps across (dx) and along (dy) the material satisfy dx² + dy² <= distance²; a gap is 0
 * where the rectangles overlap or touch (areNeighbors() is that test, the one and only
 * definition). neighborPairs() answers for a whole set: it returns pairs (i, j), i < j,
 * each a pair of neighbours, such that the groups they connect (transitively) are exactly
 * the groups that the complete list of neighbour pairs connects. It reports no pair whose
 * two ends are connected already, so it returns at most n - 1 pairs, and an index occurs
 * in a pair exactly when it has at least one neighbour.
 *
 * Method: a uniform grid whose cell size follows the distance and the typical rectangle
 * size. Each rectangle is entered in the cells its own extent covers and looks for
 * candidates in the cells of its extent grown by the distance, so every neighbour is met
 * as a candidate; candidates already connected to it are skipped before the exact test.
 * Rectangles the grid cannot hold (coordinates that are not finite, negative sizes, or an
 * extent over very many cells) are tested against every other rectangle, so the answer is
 * the pairwise one for every input. Cost: about linear in the number of rectangles for
 * material-like layouts; quadratic only when almost everything neighbours everything.
 *
 * Thread safety: stateless; the functions may run in any thread.
 */
#ifndef TARNNEIGHBORGRID_H
#define TARNNEIGHBORGRID_H

#include "platform/core/jivrectangle.h"

#include <QList>
#include <QPair>

class TarnNeighborGrid
{
public:
    // The pairwise neighbour test with the squared joining distance (equality counts).
    static bool areNeighbors(const JivRectangle<double>& a, const JivRectangle<double>& b, double squaredDistance)
    {
        const double aRight = a.x + a.width;
        const double bRight = b.x + b.width;
        const double aBottom = a.y + a.height;
        const double bBottom = b.y + b.height;
        double dx = 0.0;
        if (b.x > aRight)
            dx = b.x - aRight;
        else if (a.x > bRight)
            dx = a.x - bRight;
        double dy = 0.0;
        if (b.y > aBottom)
            dy = b.y - aBottom;
        else if (a.y > bBottom)
            dy = a.y - bBottom;
        return dx * dx + dy * dy <= squaredDistance;
    }

    // Pairs of neighbours (i < j, in no particular order) that connect the same groups
    // as all neighbour pairs of rectangles do; see above.
    static QList<QPair<int, int>> neighborPairs(const QList<JivRectangle<double>>& rectangles, double squaredDistance);
};

#endif // TARNNEIGHBORGRID_H
