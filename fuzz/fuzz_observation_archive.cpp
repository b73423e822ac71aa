// libFuzzer target of the observation archive forms: the records of the six observation
// kinds and the data-map body inside them, as they arrive from network peers.
//
// The first byte holds the format version (bit 0); the rest is an archive of up to 16
// variants read one after another with Jiv::loadVariant. Every observation read is then
// used the way the client and the engine use one (copies, detaching, ROI drawing and
// conversions, which must refuse a ROI that does not fit instead of touching memory
// outside), written again, and the writing must read back. A read may succeed or end in a
// JivSerializationException and a ROI check in a JivInvalidArgumentException; anything
// else (a crash, a sanitizer report, a leak, another exception, a hang) is a finding.

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"
#include "core/tarnvaluetext.h"

#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/jivvariantserialization.h"

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void useImage(const TarnImageObservation& image)
{
    image.hasFullRoi();
    image.roiRectangle();
    image.mmRoiLocation(0);
    image.bytesReserved();
    image.relativeFileName();
    TarnImageObservation copy = image;
    copy.detachImage();
    JivMatrix<uchar> target(64, 64);
    try {
        image.drawRoiMask(target, 8, 8);
    } catch (const JivInvalidArgumentException&) {
    }
    try {
        // Bounded: a record may claim a large picture, but the archive held its pixels.
        const QImage picture = image.toQImage(true);
        (void)picture;
    } catch (const JivInvalidArgumentException&) {
    }
}

void useObservation(const JivVariant& value)
{
    const TarnObservation* observation = TarnObservation::fromVariant(value);
    if (!observation)
        return;
    observation->classification();
    observation->bytesReserved();
    for (auto it = observation->begin(); it != observation->end(); ++it) {
        // The text of a matrix grows with its rows even without columns, and an archive may
        // claim many rows of nothing; the text form is for what the system measured.
        const JivTypelessMatrix* matrix = it.value().typelessMatrix();
        if (!matrix || matrix->rows() <= 65536)
            Tarn::encode(it.value());
    }
    const std::unique_ptr<TarnObservation> clone(observation->clone());
    clone->setIndex(7); // the clone detaches; the value read stays as it was
    if (value.type() == Tarn::ImageObservation)
        useImage(*value.constData<TarnImageObservation>());
    if (value.type() == Tarn::SideEdgeObservation)
        value.constData<TarnSideEdgeObservation>()->mmTotalWidth();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Jiv::setLogSink([](const Jiv::LogRecord&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int formatVersion = data[0] & 1;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    QList<JivVariant> values;
    JivGenericInputArchive archive(bytes, formatVersion);
    try {
        for (int i = 0; i < 16 && archive.bytesLeft() > 0; ++i) {
            JivVariant value;
            Jiv::loadVariant(archive, value);
            values.append(value);
        }
    } catch (const JivSerializationException&) {
    }

    QByteArray written;
    {
        JivGenericOutputArchive out(&written, formatVersion);
        for (const JivVariant& value : values) {
            useObservation(value);
            Jiv::saveVariant(out, value);
        }
    }
    // What the writer writes, the reader reads.
    JivGenericInputArchive again(written, formatVersion);
    for (qsizetype i = 0; i < values.size(); ++i) {
        JivVariant value;
        Jiv::loadVariant(again, value);
        if (value.type() != values.at(i).type())
            __builtin_trap();
    }
    if (again.bytesLeft() != 0)
        __builtin_trap();
    return 0;
}
