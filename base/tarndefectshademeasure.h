/*
 * TarnDefectShadeMeasure: tells whether a defect is darker or lighter than the material
 * around it, and by how much.
 *
 * Concept: the region-of-interest mask of a defect image marks each pixel of the ROI
 * rectangle with 1 (darker than its surroundings) or 2 (lighter); any other code (0, and
 * 3 where a joined dark and light mark overlap) is surroundings, as is the whole image
 * outside the rectangle. The measure takes the darkest pixel under code 1, the lightest
 * under code 2 and the mean of the non-zero surrounding pixels (zero pixels, such as the
 * gaps of a joined image, never count), and writes
 *   Tarn::DefectShadeClassRole (1000): 0 only dark, 1 only light, 2 both (int);
 *   Tarn::DefectContrastRole (1001): 100 - 100 * darkest / mean when the mean lies above
 *     the darkest value, else 100 * lightest / mean - 100; 0.0 without surroundings or
 *     with a mean of 0 (double, percent).
 * A defect without mask, or whose mask marks nothing, passes without either value. So a
 * dark-only defect whose darkest pixel is not below the mean gets the light formula with
 * the lightest value still at the pixel type's minimum (-100.0 for 8-bit images).
 *
 * Sockets: input "image", output "image" (defect image observations of 8-bit or int
 * pixels). Anything else throws JivExecutionException with the unknown-type message.
 * The background sum is 64-bit, so large int images cannot overflow it.
 *
 * Threads: no state; process() may run in any processing thread.
 */
#ifndef TARNDEFECTSHADEMEASURE_H
#define TARNDEFECTSHADEMEASURE_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivmean.h"
#include "core/observation/tarnimageobservation.h"

class TarnDefectShadeMeasure : public JivDefaultOperation
{
    Q_OBJECT

public:
    // The running background: a 64-bit sum and a count.
    using Background = Jiv::Mean<qint64, qint64>;

    TarnDefectShadeMeasure();
    ~TarnDefectShadeMeasure() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    // Writes the two roles to a defect whose image has pixels of type T (see above).
    template<class T>
    static void analyze(TarnImageObservation& observation);
    // Adds every non-zero element of the matrix to the background.
    template<class T>
    static void count(const JivMatrix<T>& matrix, Background& background);
};

#endif // TARNDEFECTSHADEMEASURE_H
