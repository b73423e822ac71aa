// Writes 8-bit grey pictures with an alpha channel as PNG files (colour type 4), a kind
// that QImage cannot write: Qt writes grey only without alpha.
#ifndef PNGWRITER_H
#define PNGWRITER_H

#include <QImage>
#include <QString>

// grey and alpha are Format_Grayscale8 images of the same size.
bool writeGreyAlphaPng(const QString& path, const QImage& grey, const QImage& alpha);

#endif // PNGWRITER_H
