/*
 * TarnDefectFile: the defect file of the running product in the report folder.
 *
 * Life cycle of one product's file: start() creates "unknown_defects.txt" (truncating
 * what a product whose id never came left there) and writes the header line; rename()
 * gives it the name "<id text>_defects.txt" once the id is known and reopens it for
 * appending (a name already taken keeps the old name, and the lines go on there); each
 * append() writes one whole line; close() at the product end. reopen() opens the file of
 * a running product again after a failure (a folder that was not writable, a full disk).
 *
 * Whole lines: the file is written without a buffer of its own, each line in one call,
 * and a line that could not be written whole (a full disk, an I/O error) is cut off
 * again: the file ends with its last whole line, so that a reader of the folder, and
 * the writer's next line once space returns, never meets a torn line. A header that
 * cannot be written leaves the file empty and closed.
 *
 * Thread safety: used by the writer's processing thread only.
 */
#ifndef TARNDEFECTFILE_H
#define TARNDEFECTFILE_H

#include "core/tarn.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class TarnDefectFile
{
public:
    TarnDefectFile();
    ~TarnDefectFile();
    TarnDefectFile(const TarnDefectFile&) = delete;
    TarnDefectFile& operator=(const TarnDefectFile&) = delete;

    bool isOpen() const { return _file.isOpen(); }
    // The path of the file, empty before the first start().
    QString fileName() const { return _file.fileName(); }
    // Why the last call failed.
    QString errorString() const { return _file.errorString(); }

    // The name of a product's file in folderPath: "<id text>_defects.txt", or
    // "unknown_defects.txt" for an invalid id.
    static QString filePath(const QString& folderPath, Tarn::ProductId id);

    // Opens folderPath + "/unknown_defects.txt" for writing, truncated, and writes the
    // header; false when the file cannot be opened or the header not written (it then
    // stays closed).
    bool start(const QString& folderPath);
    // Closes the file, moves it to folderPath + "/<id text>_defects.txt" and opens it
    // again for appending; false when it could not be opened again.
    bool rename(const QString& folderPath, Tarn::ProductId id);
    // Opens the product's file (filePath()) for appending, with the header when it is
    // empty or new; false when it cannot (it then stays closed).
    bool reopen(const QString& folderPath, Tarn::ProductId id);
    // Writes line whole, or not at all (false).
    bool append(const QByteArray& line);
    void close();

private:
    bool open(QIODevice::OpenMode mode);

    QFile _file;
    // Bytes of whole lines in the file.
    qint64 _wholeSize = 0;
};

#endif // TARNDEFECTFILE_H
