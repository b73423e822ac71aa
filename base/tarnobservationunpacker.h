/*
 * TarnObservationUnpacker: takes an observation apart and emits its parts, one output
 * each, so that plain operations can work on them.
 *
 * Outputs: "rolename" and "value" (the data map: one group per observation with each
 * entry's name and value, or, with `dataRole` set, exactly one object on "value": that
 * role's value or `defaultValue`), then the geometry outputs that `observationType` can
 * hold: "length" (row y, unsigned int), "location" (1 x 4 int matrix x, y, width, length),
 * "image" (the image in its own pixel type) and "roi" (the ROI rectangles as an int
 * matrix, or the mask as an 8-bit matrix). The geometry outputs are rebuilt whenever
 * `observationType` changes, always after "rolename" and "value".
 *
 * Matching: an observation is unpacked when its type id, masked with the mask of
 * `observationType` (image 0xffffffff, location family 0xfffffff8, length family
 * 0xffffffc0, anything else 0xfffffe00), equals `observationType`; it is unpacked as that
 * family, whatever its own kind. Only the four family ids can match anything, and objects
 * that are not observations never do. Others are dropped with `ignoreOtherTypes`, else
 * rejected with the unknown-type error.
 *
 * Defect images by their ROI: a rectangle ROI, or a mask ROI that covers the location,
 * emits everything as it is; a smaller mask ROI with `cropImage` emits the ROI rectangle
 * in absolute pixels on "location", a view of the image under it (no copy; negative
 * values count from the far edge) and the mask, and nothing on "length"; without
 * `cropImage` it emits the image and the mask pasted into a location-sized matrix. A ROI
 * rectangle outside the image or the location is refused with the size-mismatch error
 * before anything of the geometry is emitted.
 *
 * Properties (stored): `observationType` (Tarn::ImageObservation), `ignoreOtherTypes`
 * (false), `dataRole` (-1: the whole map), `defaultValue` (invalid; must be valid when
 * `dataRole` is set, which check() enforces), `cropImage` (false).
 *
 * Threads: no state between objects but the configuration; check() decides once per
 * start whether the data outputs are connected.
 */
#ifndef TARNOBSERVATIONUNPACKER_H
#define TARNOBSERVATIONUNPACKER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"
#include "core/observation/tarnimageobservation.h"

class TarnObservationUnpacker : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(Tarn::ObservationType observationType READ observationType WRITE setObservationType STORED true)
    Q_PROPERTY(bool ignoreOtherTypes READ ignoreOtherTypes WRITE setIgnoreOtherTypes STORED true)
    Q_PROPERTY(int dataRole READ dataRole WRITE setDataRole STORED true)
    Q_PROPERTY(JivVariant defaultValue READ defaultValue WRITE setDefaultValue STORED true)
    Q_PROPERTY(bool cropImage READ cropImage WRITE setCropImage STORED true)

public:
    TarnObservationUnpacker();
    ~TarnObservationUnpacker() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    Tarn::ObservationType observationType() const { return _observationType; }
    void setObservationType(Tarn::ObservationType type);
    bool ignoreOtherTypes() const { return _ignoreOtherTypes; }
    void setIgnoreOtherTypes(bool ignore) { _ignoreOtherTypes = ignore; }
    int dataRole() const { return _dataRole; }
    void setDataRole(int role) { _dataRole = role; }
    JivVariant defaultValue() const { return _defaultValue; }
    void setDefaultValue(const JivVariant& value) { _defaultValue = value; }
    bool cropImage() const { return _cropImage; }
    void setCropImage(bool crop) { _cropImage = crop; }

    // The role's name (Tarn::observationRoleName), or "user data <role>".
    static QString roleName(int role);

    void unpack(const TarnObservation& observation);
    void unpack(const TarnLengthObservation& observation);
    void unpack(const TarnLocationObservation& observation);
    void unpack(const TarnImageObservation& observation);

    // Emits on "image" the view of image (pixels T) under the first ROI rectangle.
    template<class T>
    void emitCroppedImage(const JivVariant& image, const JivMatrix<int>& roi);

private:
    void createOutputs();
    void emitOn(const char* output, const JivVariant& value);

    Tarn::ObservationType _observationType = Tarn::ImageObservation;
    quint32 _mask = 0xffffffffu;
    bool _ignoreOtherTypes = false;
    int _dataRole = -1;
    JivVariant _defaultValue;
    bool _cropImage = false;
    bool _dataOutputs = false;
};

#endif // TARNOBSERVATIONUNPACKER_H
