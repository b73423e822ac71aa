/*
 * JivQVariantTypeMap: the archive tags of QVariant values.
 *
 * Archives tag every QVariant value with the type number that Qt 4 gave its type. Qt 6
 * numbers differ (GUI types from 0x1000, user types from 65536, float 38 instead of 135),
 * so the codec never writes a Qt 6 id: this table maps each Qt 6 type to its Qt 4 number
 * and says whether the codec has a payload for it. Enumerations, which Qt 6 gives a meta
 * type of their own, are written as int (tag 2); every other user type takes tag 127 and
 * travels in a JivQVariantWrapper. Types without a Qt 4 number get 1024.
 */
#ifndef JIVQVARIANTTYPEMAP_H
#define JIVQVARIANTTYPEMAP_H

#include "platform/core/jivcoreglobal.h"

#include <QMetaType>

class JIVCORE_EXPORT JivQVariantTypeMap
{
public:
    enum Tag {
        Invalid = 0, Bool = 1, Int = 2, UInt = 3, LongLong = 4, ULongLong = 5, Double = 6,
        Map = 8, List = 9, String = 10, StringList = 11, ByteArray = 12,
        Date = 14, Time = 15, DateTime = 16,
        Rect = 19, RectF = 20, Size = 21, SizeF = 22, Point = 25, PointF = 26,
        Font = 64, Pixmap = 65, Brush = 66, Color = 67,
        UserType = 127,
        NoQt4Number = 1024
    };

    struct Entry
    {
        int tag = NoQt4Number;
        bool supported = false;
    };

    // The tag of a value of the meta type (invalid meta type: tag 0, supported).
    static Entry entryFor(QMetaType type);
    // True when the codec reads a payload for the tag.
    static bool isSupportedTag(int tag);
};

#endif // JIVQVARIANTTYPEMAP_H
