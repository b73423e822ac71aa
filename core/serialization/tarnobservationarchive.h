/*
 * TarnObservationArchive: the archive record of each observation kind.
 *
 * An observation value is written as a tracked object of the archive, identified by its
 * shared record (copies that share a record are one object; the archive pins the record
 * until it is destroyed, so no later observation can be taken for a repeat):
 *
 *   int32    tracking id; an object already written is its id alone
 *   uint8    class version 0
 *   uint32   one 0 per base class, direct base first (2 for length and product, 3 for
 *            location, side edge and end edge, 4 for image); only in archives of a
 *            format version above 0, and ignored when read
 *   data-map body (TarnDataMapArchive)
 *   time (date-time form), int32 source, int64 product id, int32 index
 *   then by kind, base level first:
 *     length     double y resolution, uint32 y
 *     end edge   double y resolution, uint32 y, int32 edge type
 *     location   double y resolution, uint32 y, double x resolution, int32 x, width, length
 *     side edge  double y resolution, uint32 y, double x resolution, int32 left, right,
 *                left safety margin, right safety margin (not the image width)
 *     product    end time (date-time form), double width, QString product code
 *     image      as location, then the image (variant form), the ROI (int matrix form),
 *                the ROI mask (byte matrix form), int32 ROI type (not the image address)
 *
 * Date-time form: three int32 from the value's own fields, without conversion:
 * year << 11 | month << 5 | day (a null date is 0), hour << 22 | minute << 16 |
 * second << 10 | millisecond (a null time is -1), and the time spec (0 local, 1 UTC,
 * 2 offset from UTC; the offset itself is not stored, a time-zone value is written as
 * UTC). Reading clamps that Qt::TimeSpec value to 0..2, and a date or time that is not valid makes the
 * whole value invalid.
 *
 * Reading an id of an object already read reads nothing more and leaves the default value
 * of the kind. Every failure throws JivSerializationException and leaves the fields read
 * so far. Thread safety: that of the archive.
 */
#ifndef TARNOBSERVATIONARCHIVE_H
#define TARNOBSERVATIONARCHIVE_H

#include "core/tarncore_global.h"

#include <QDateTime>

class JivGenericInputArchive;
class JivGenericOutputArchive;
class TarnEndEdgeObservation;
class TarnImageObservation;
class TarnLengthObservation;
class TarnLocationObservation;
class TarnProductObservation;
class TarnSideEdgeObservation;

class TARNCORE_EXPORT TarnObservationArchive
{
public:
    static void saveDateTime(JivGenericOutputArchive& archive, const QDateTime& time);
    static void loadDateTime(JivGenericInputArchive& archive, QDateTime& time);

    // The record after its tracking header: base-class versions and fields.
    static void saveBody(JivGenericOutputArchive& archive, const TarnLengthObservation& observation);
    static void saveBody(JivGenericOutputArchive& archive, const TarnEndEdgeObservation& observation);
    static void saveBody(JivGenericOutputArchive& archive, const TarnLocationObservation& observation);
    static void saveBody(JivGenericOutputArchive& archive, const TarnSideEdgeObservation& observation);
    static void saveBody(JivGenericOutputArchive& archive, const TarnProductObservation& observation);
    static void saveBody(JivGenericOutputArchive& archive, const TarnImageObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnLengthObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnEndEdgeObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnLocationObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnSideEdgeObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnProductObservation& observation);
    static void loadBody(JivGenericInputArchive& archive, TarnImageObservation& observation);

    // The whole record: tracking header, then the body.
    template<class Kind>
    static void save(JivGenericOutputArchive& archive, const Kind& observation);
    template<class Kind>
    static void load(JivGenericInputArchive& archive, Kind& observation);
};

// The payload functions of the observation kinds' variant tables (found by
// argument-dependent lookup from JivVariant::SmallObjectFunctions).
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnLengthObservation& value);
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnEndEdgeObservation& value);
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnLocationObservation& value);
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnSideEdgeObservation& value);
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnProductObservation& value);
TARNCORE_EXPORT void jivSaveVariantValue(JivGenericOutputArchive& archive, const TarnImageObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnLengthObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnEndEdgeObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnLocationObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnSideEdgeObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnProductObservation& value);
TARNCORE_EXPORT void jivLoadVariantValue(JivGenericInputArchive& archive, TarnImageObservation& value);

#endif // TARNOBSERVATIONARCHIVE_H
