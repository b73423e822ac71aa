/*
 * Splits images into a grey plane and an alpha plane of the same size, either from one QImage or
 * from the files that a wildcard path matches.
 */
#include "platform/plugins/jivemulator/jivdefectpicture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

JivDefectPicture JivDefectPicture::fromImage(const QImage& image, const QString& fileName)
{
    JivDefectPicture picture;
    picture.fileName = fileName;
    if (image.isNull())
        return picture;
    // This format stores one QRgb per pixel, which the cast in the loop relies on; an image
    // without alpha gets 255 throughout.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    picture.grey = JivMatrix<uchar>(argb.height(), argb.width(), Jiv::Uninitialized);
    picture.alpha = JivMatrix<uchar>(argb.height(), argb.width(), Jiv::Uninitialized);
    for (int r = 0; r < argb.height(); ++r) {
        const QRgb* source = reinterpret_cast<const QRgb*>(argb.constScanLine(r));
        uchar* grey = picture.grey.row(r);
        uchar* alpha = picture.alpha.row(r);
        for (int c = 0; c < argb.width(); ++c) {
            // qGray weighs red, green and blue by 11, 16 and 5 parts of 32, so pure red gives 255
            // * 11 / 32 = 87.
            grey[c] = uchar(qGray(source[c]));
            alpha[c] = uchar(qAlpha(source[c]));
        }
    }
    return picture;
}

QList<JivDefectPicture> JivDefectPicture::load(const QString& pattern)
{
    QList<JivDefectPicture> pictures;
    if (pattern.isEmpty())
        return pictures;
    const QFileInfo info(pattern);
    const QDir folder = info.dir();
    const QStringList names = folder.entryList(QStringList{info.fileName()}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        JivDefectPicture picture = fromImage(QImage(path), path);
        // An unreadable file gives a null image, for which fromImage() fills in only the name.
        if (picture.width() > 0 && picture.height() > 0)
            pictures.append(picture);
    }
    return pictures;
}
