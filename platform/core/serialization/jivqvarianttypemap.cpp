/*
 * Both lookups scan one constant table linearly: entryFor goes from a Qt 6 meta type to its tag
 * when a value's type is known, isSupportedTag starts from a bare tag number. Invalid values,
 * enumerations and user types have no row and are settled by explicit tests around the scan. There
 * is no mutable state, so calls need no order.
 */
#include "platform/core/serialization/jivqvarianttypemap.h"

namespace {

struct Row
{
    int qt6;
    int qt4;
    // False keeps the Qt 4 number known although there is no payload: Float yields tag 135,
    // unsupported, not NoQt4Number.
    bool supported;
};

// Qt 6 id, Qt 4 number, supported. Only the built-in types; user types are decided by flag.
constexpr Row rows[] = {
    {QMetaType::Bool, 1, true},          {QMetaType::Int, 2, true},
    {QMetaType::UInt, 3, true},          {QMetaType::LongLong, 4, true},
    {QMetaType::ULongLong, 5, true},     {QMetaType::Double, 6, true},
    {QMetaType::QChar, 7, false},        {QMetaType::QVariantMap, 8, true},
    {QMetaType::QVariantList, 9, true},  {QMetaType::QString, 10, true},
    {QMetaType::QStringList, 11, true},  {QMetaType::QByteArray, 12, true},
    {QMetaType::QBitArray, 13, false},   {QMetaType::QDate, 14, true},
    {QMetaType::QTime, 15, true},        {QMetaType::QDateTime, 16, true},
    {QMetaType::QUrl, 17, false},        {QMetaType::QLocale, 18, false},
    {QMetaType::QRect, 19, true},        {QMetaType::QRectF, 20, true},
    {QMetaType::QSize, 21, true},        {QMetaType::QSizeF, 22, true},
    {QMetaType::QLine, 23, false},       {QMetaType::QLineF, 24, false},
    {QMetaType::QPoint, 25, true},       {QMetaType::QPointF, 26, true},
    {QMetaType::QVariantHash, 28, false}, {QMetaType::QEasingCurve, 29, false},
    {QMetaType::VoidStar, 128, false},   {QMetaType::Long, 129, false},
    {QMetaType::Short, 130, false},      {QMetaType::Char, 131, false},
    {QMetaType::ULong, 132, false},      {QMetaType::UShort, 133, false},
    {QMetaType::UChar, 134, false},      {QMetaType::Float, 135, false},
    {QMetaType::QObjectStar, 136, false},
    {QMetaType::QFont, 64, true},        {QMetaType::QPixmap, 65, true},
    {QMetaType::QBrush, 66, true},       {QMetaType::QColor, 67, true},
    {QMetaType::QPalette, 68, false},    {QMetaType::QIcon, 69, false},
    {QMetaType::QImage, 70, false},      {QMetaType::QPolygon, 71, false},
    {QMetaType::QRegion, 72, false},     {QMetaType::QBitmap, 73, false},
    {QMetaType::QCursor, 74, false},     {QMetaType::QSizePolicy, 75, false},
    {QMetaType::QKeySequence, 76, false}, {QMetaType::QPen, 77, false},
    {QMetaType::QTextLength, 78, false}, {QMetaType::QTextFormat, 79, false},
    {QMetaType::QTransform, 81, false},  {QMetaType::QMatrix4x4, 82, false},
    {QMetaType::QVector2D, 83, false},   {QMetaType::QVector3D, 84, false},
    {QMetaType::QVector4D, 85, false},   {QMetaType::QQuaternion, 86, false},
};

} // namespace

JivQVariantTypeMap::Entry JivQVariantTypeMap::entryFor(QMetaType type)
{
    if (!type.isValid())
        return {Invalid, true};
    // Must come before the id tests: an enumeration's id is normally in the user range too, so it
    // would otherwise leave with tag 127.
    if (type.flags() & QMetaType::IsEnumeration)
        return {Int, true};
    const int id = type.id();
    for (const Row& row : rows) {
        if (row.qt6 == id)
            return {row.qt4, row.supported};
    }
    // Reached only when no row matched. A built-in type missing from the table, such as SChar, has
    // an id below User and falls through to 1024, unsupported.
    if (id >= QMetaType::User)
        return {UserType, true};
    return {NoQt4Number, false};
}

bool JivQVariantTypeMap::isSupportedTag(int tag)
{
    // These two tags have no row, so the scan alone would reject them. NoQt4Number has none either
    // and ends at false.
    if (tag == Invalid || tag == UserType)
        return true;
    for (const Row& row : rows) {
        if (row.qt4 == tag)
            return row.supported;
    }
    return false;
}
