/*
 * TarnImageOverlapper: re-cuts the stream of camera frames into overlapping images, so
 * that a defect lying across the border of two frames lies whole inside one image.
 *
 * Concept: the frames of a run share one geometry, H rows by W columns of one pixel type,
 * fixed by the first frame after a reset. From the second frame on, every frame is put
 * below the previous one to form a two-frame image of 2H rows, and images of H rows are
 * cut from it at offsets carry, carry + A, carry + 2A, ... below H, where A = H / 3
 * (truncated). Each image carries the previous frame's observation (time, source,
 * resolutions, data map), y = previous y + offset and the ROI (0, A, W, A), its middle
 * third. The offset left over beyond H is the carry of the next frame, so with frames
 * that advance by H along the material the ROIs follow one another without gap or
 * overlap. Observations that already have a ROI pass unchanged and leave the state
 * alone.
 *
 * Sockets: input "image" (a TarnImageObservation of one of seven pixel types: int,
 * uchar, float, JivColor<uchar>, JivColor4<uchar>, JivColor<ushort>, JivColor<float>),
 * output "image". No properties.
 *
 * Pixels: no pixel is copied when the current frame lies right behind the previous one
 * in memory, as the frames of a camera that writes into a JivFrameRing do: the two-frame
 * image is then a view over both frames (JivTypelessMatrix::joinRows()), which holds
 * both of them. Other frames are copied once each into the work buffer, a ring of up to
 * eight frame slots (16 MB at most, two slots at least), each frame into the slot behind
 * the previous one, and the two-frame image is the view over both slots; when the ring
 * is full (or the previous frame did not come through it) the previous frame is copied
 * to slot 0 of a fresh buffer (or of the same one, once no emitted image holds it). The
 * emitted images are views of the two-frame image, never copies. Memory that an emitted
 * image shows is never written again while the image is held, so a consumer always sees
 * the pixels its image was cut from.
 *
 * Errors (JivExecutionException or JivInvalidArgumentException out of process(), nothing
 * emitted, the state unchanged): an object other than an image observation; an image of
 * another pixel type than the seven; a first frame of fewer than three rows (A would be
 * 0); a later frame whose rows, columns or pixel type differ from the geometry.
 *
 * Life cycle: check(true) makes the next frame a first frame again; check(false) keeps
 * geometry, carry and previous frame, so the first frame after a resume is paired with
 * the last one before it. Every check() releases the work buffer.
 *
 * Thread safety: process() runs in the operation's processing thread, one frame at a
 * time, in order; check() never runs during process(). No lock is taken.
 */
#ifndef TARNIMAGEOVERLAPPER_H
#define TARNIMAGEOVERLAPPER_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivmatrix.h"
#include "core/observation/tarnimageobservation.h"

class TarnImageOverlapper : public JivDefaultOperation
{
    Q_OBJECT

public:
    explicit TarnImageOverlapper(QObject* parent = nullptr);
    ~TarnImageOverlapper() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

private:
    template<class T>
    void operateImage(const TarnImageObservation& observation, const JivVariant& image);
    template<class T>
    void sendOverlappedImages(const JivMatrix<T>& frames);
    // Frame slots of a new work buffer.
    int ringSlots(std::size_t pixelBytes) const;

    bool _firstFrame = true;
    int _frameRows = 0;
    int _frameColumns = 0;
    quint32 _pixelType = 0;
    int _step = -1;
    int _carry = 0;
    TarnImageObservation _previous;
    TarnImageObservation _current;
    // The ring of frame slots; empty until a frame needs it. The previous frame lies in
    // slot _nextSlot - 1 when _nextSlot >= 1 (0 when it was not copied).
    JivTypelessMatrix _workBuffer;
    int _nextSlot = 0;
};

#endif // TARNIMAGEOVERLAPPER_H
