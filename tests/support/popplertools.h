/*
 * PopplerTools: PDF files read back the way a person would check them, through
 * poppler-utils run as child processes: the text (pdftotext), the number of pages
 * (pdfinfo) and a page as a PNG picture (pdftoppm) to look at.
 *
 * missing() names the first program that is not installed, so that a test can fail with
 * a clear reason (scripts/setup.sh installs poppler-utils). Each call waits at most 30 s.
 *
 * Thread safety: stateless; callable from any thread.
 */
#ifndef POPPLERTOOLS_H
#define POPPLERTOOLS_H

#include <QString>

namespace PopplerTools {

// Empty when pdftotext, pdfinfo and pdftoppm are all installed, else what is missing.
QString missing();
// The text of every page in its layout (pdftotext -layout); empty when it cannot be read.
QString text(const QString& pdfPath);
// The number of pages; 0 when the file cannot be read.
int pageCount(const QString& pdfPath);
// Renders the first page at dpi into pngPath (ending in ".png"); false when it fails.
bool renderFirstPage(const QString& pdfPath, const QString& pngPath, int dpi = 50);

} // namespace PopplerTools

#endif // POPPLERTOOLS_H
