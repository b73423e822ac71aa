/*
 * TarnDefectFile: the defect file of the running product in the report folder.
 *
 * Life cycle of one product's file: start() creates "unknown_defects.txt" (truncating
 * what a product whose id never came left there) and writes the header line; rename()
 * gives it the name "<id text>_defects.txt" once the id is known and reopens it for
 * appending (a name already taken keeps the old name, and the lines go on there); each
 * append() writes one whole line and flushes it, so a reader of the folder only ever
 * finds whole lines, apart from the one being written; close() at the product end.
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

    // Opens folderPath + "/unknown_defects.txt" for writing, truncated, and writes the
    // header; false when the file cannot be opened (it then stays closed).
    bool start(const QString& folderPath);
    // Closes the file, moves it to folderPath + "/<id text>_defects.txt" and opens it
    // again for appending.
    void rename(const QString& folderPath, Tarn::ProductId id);
    // Writes line in one call and flushes it.
    bool append(const QByteArray& line);
    void close();

private:
    QFile _file;
};

#endif // TARNDEFECTFILE_H
