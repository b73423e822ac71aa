/*
 * JivDefectPicture: one picture of a defect that the line-scan emulator lays onto its
 * web, as grey values and coverage (alpha) of equal size.
 *
 * load(pattern) reads every file of a folder that matches a file-name pattern (a
 * folder, resources included, and a wildcard file name such as "*.png"), in name
 * order; colour pictures become grey by qGray's weights, palette and alpha pictures
 * keep their transparency, pictures without alpha cover fully. Files that Qt cannot
 * read are skipped.
 *
 * A value type; copies share the pixels. Thread safety: like JivMatrix.
 */
#ifndef JIVDEFECTPICTURE_H
#define JIVDEFECTPICTURE_H

#include "platform/core/jivmatrix.h"
#include <QList>
#include <QString>

class QImage;

struct JivDefectPicture
{
    QString fileName;
    JivMatrix<uchar> grey;
    JivMatrix<uchar> alpha;

    int width() const { return grey.columns(); }
    int height() const { return grey.rows(); }

    static JivDefectPicture fromImage(const QImage& image, const QString& fileName = QString());
    static QList<JivDefectPicture> load(const QString& pattern);
};

#endif // JIVDEFECTPICTURE_H
