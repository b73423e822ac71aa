/*
 * TarnReportFolder: the files of the report folder that are replaced as a whole, and the
 * choice of the products the folder retains.
 *
 * Contents of the folder (see TarnReportFormat for the lines):
 *   "index.txt"                 header and one line per retained product
 *   "<id>_defects.txt"          one product's defects (TarnDefectFile)
 *   "<id>_code.txt"             one product's code, UTF-8, no byte-order mark, no line end
 *   "unknown_defects.txt"       the running product's defects while its id is unknown
 *   "index.part", "<id>_code.part"  a new index or code file being written
 *   "images/"                   the defect image store (TarnDefectImageStore)
 *
 * Replacement: a new index or code file is written completely to its ".part" file,
 * flushed to the disk and closed, and only then renamed over the old file in one step.
 * A reader, or a restart after a crash, therefore finds either the old file or the new
 * one, never a truncated one. When the new file cannot be written whole, or the old index
 * cannot be read, the old file stays as it is and a warning is logged, or handed to a
 * caller that asks for it (error) and logs failures in its own way.
 *
 * Retention: the names ending with "_defects.txt" (files only) sorted as text; all but the
 * last maxFiles belong to products that are removed. Only names of 29 characters (17-digit
 * id text and "_defects.txt") count as products; any other such name ("unknown_defects.txt")
 * takes a place in the count but is neither retained nor removed.
 *
 * Thread safety: writeCodeFile() may be called from any thread (the engine sets product
 * codes from its own); code files are written one at a time under a lock, which also
 * guards the folder path. Everything else runs in the writer's processing thread.
 */
#ifndef TARNREPORTFOLDER_H
#define TARNREPORTFOLDER_H

#include "core/tarn.h"

#include <QByteArray>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>

class TarnReportFolder
{
public:
    struct Retention
    {
        QStringList removed;   // id texts, oldest first
        QSet<QString> retained; // id texts
    };

    TarnReportFolder();
    ~TarnReportFolder();
    TarnReportFolder(const TarnReportFolder&) = delete;
    TarnReportFolder& operator=(const TarnReportFolder&) = delete;

    // The folder path as QDir keeps it: no trailing "/", "." for an empty text.
    QString path() const;
    void setPath(const QString& path);
    // path() + "/" + name.
    QString filePath(const QString& name) const;

    Retention retention(int maxFiles) const;
    // Removes one file; a file that exists and cannot be removed logs "Could not delete %1.".
    void removeFile(const QString& filePath) const;

    // Replaces the code file of a product; an invalid id writes nothing. False on failure,
    // with the message in error when given (and then not logged).
    bool writeCodeFile(Tarn::ProductId id, const QString& code, QString* error = nullptr);
    // Replaces "index.txt" by the header, the lines of the old index whose first 17 bytes
    // are a retained id text, and finishedLines (whole lines). False (old index kept) on
    // failure, with the message in error when given (and then not logged).
    bool writeIndex(const QSet<QString>& retained, const QByteArray& finishedLines, QString* error = nullptr);

private:
    mutable std::mutex _lock;
    QString _path;
};

#endif // TARNREPORTFOLDER_H
