// Small fixtures of the storage tests: defect observations with a known picture, mask and
// data map, and readers for what the stores wrote.
#ifndef STORAGETESTSUPPORT_H
#define STORAGETESTSUPPORT_H

#include "platform/core/jivlog.h"
#include "core/tarn.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QStringList>

namespace StorageTest {

// 2024-01-15 08:30:00.123 UTC: its images lie in 2401/20240115083000123/.
inline Tarn::ProductId productA()
{
    return Tarn::toProductId(QDateTime(QDate(2024, 1, 15), QTime(8, 30, 0, 123), Qt::UTC));
}
// 2024-02-01 00:00:00.000 UTC, the next month.
inline Tarn::ProductId productB()
{
    return Tarn::toProductId(QDateTime(QDate(2024, 2, 1), QTime(0, 0), Qt::UTC));
}

// A width x height grey picture whose pixel (r, c) is 7 * r + 3 * c + 1 (mod 256), at
// (100, 200) of the product, with a class, a few measurements and, with withMask, a mask
// ROI of 4 x 3 at (2, 1) holding 0, 1, 2, ... (so alpha 255, 254, 253, ...).
inline TarnImageObservation makeDefect(Tarn::ProductId product, int index, bool withMask = true, int width = 8,
                                       int height = 6)
{
    JivMatrix<uchar> pixels(height, width);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            pixels(r, c) = uchar((7 * r + 3 * c + 1) & 0xff);
    TarnImageObservation defect(JivVariant(pixels), 100, 200);
    defect.setProductId(product);
    defect.setIndex(index);
    defect.setTime(Tarn::toDateTime(product).addMSecs(1500));
    if (withMask) {
        JivMatrix<uchar> mask(3, 4);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                mask(r, c) = uchar(4 * r + c);
        defect.setRoi(2, 1, 4, 3);
        defect.setRoiMask(mask);
    }
    defect.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 1, {3})));
    defect.setData(Tarn::DefectAreaRole, JivVariant(12.5));
    defect.setData(Tarn::DefectShadeClassRole, JivVariant(int(Tarn::LightShade)));
    defect.setData(Tarn::UserRole, JivVariant(QStringLiteral("note  with\ttabs")));
    return defect;
}

// The first lines of the text files, as the text file writer writes them: the defect
// files' and the index file's, with the ids of the roles they store.
inline const QByteArray defectHeader = "#\ttime\tindex\tx\ty\t0\t5\t1000\t1001\t1002\t1003\t1004\t1005\t1006\t1007"
                                       "\t1008\t1009\t1010\t1011\t1012\n";
inline const QByteArray indexHeader =
    "#\ttime\tendTime\twidth\tleft\tright\t0\t2000\t2001\t2002\t2003\t2004\t2005\t2006\t2009\t2010\n";

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PNG text entries of a stored picture.
inline QMap<QString, QString> pngTexts(const QByteArray& png)
{
    QImage image;
    image.loadFromData(png, "PNG");
    QMap<QString, QString> texts;
    for (const QString& key : image.textKeys())
        texts.insert(key, image.text(key));
    return texts;
}

// The texts of the records logged under "TarnBase", in order.
inline QStringList baseMessages(const Jiv::LogCapture& log)
{
    QStringList texts;
    for (const Jiv::LogRecord& record : log.records())
        if (record.module == "TarnBase")
            texts.append(record.text);
    return texts;
}

} // namespace StorageTest

#endif // STORAGETESTSUPPORT_H
