/*
 * TarnTextFileWriter: the result writer for storage in files, the report folder.
 *
 * Concept: every product that passes leaves a defect file with one line per stored
 * defect, a code file and a line in the product index, all in the folder `path`; the
 * defect images of storage level 2 go to the image store "file://" + path + "images/"
 * through a TarnImageWriterThread. At each product end the products beyond `maxFiles`
 * are removed with their files and image folders. No class tables are stored: only
 * class ids reach the folder. TarnReportFolder and TarnReportFormat describe the files.
 *
 * Sockets and framing: TarnResultStorage's ("product id", "observation"). A
 * product arrives as its id and a frame (StartInput, observations, EndInput); the id may
 * come before or inside the frame:
 *   StartInput   opens "unknown_defects.txt" (an id already received names it at once)
 *   id           names the open defect file "<id>_defects.txt"; without an open file the
 *                id is kept for the next StartInput
 *   location and image observations   a defect line when the defect file is open, fewer
 *                than `maxLines` lines were written, the defect has a class and its
 *                storage level (an int under StorageLevelRole, 2 when there is none) is
 *                not 0; level 2 on an image observation also queues the image
 *   side edge    keeps its image width in mm, the width of a product ended by a stop
 *   finished product observation   becomes the current product
 *   EndInput     retention, code file, index line; then the next product
 * A stop finishes a running product with the stop time as end time.
 *
 * Properties: `path` (the folder; a "/" is appended to a non-empty text without one;
 * writable only while stopped, and taken by the files at the next start), `databaseUri`
 * ("file://" + path, read only), `maxFiles` (10), `maxLines` (65536).
 * Slot setProductCode(id, code): rewrites the code file of any product, from any thread.
 *
 * Failures are logged (module "TarnBase") and never stop the graph: a defect file that
 * cannot be opened drops the product's defects, a file that cannot be removed stays.
 * `lostDefects`, `lostProducts` and `lostImages` (read only) count what was not stored.
 *
 * Threads: process() and syncEvent() in the processing thread; check() and
 * aboutToChangeState() in the thread that starts and stops the writer; setProductCode()
 * in its caller's. Code files are written one at a time (TarnReportFolder's lock).
 */
#ifndef TARNTEXTFILEWRITER_H
#define TARNTEXTFILEWRITER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"
#include "base/storage/tarndefectfile.h"
#include "core/observation/tarnproductobservation.h"
#include "base/storage/tarnreportfolder.h"
#include "base/storage/tarnresultsink.h"
#include "base/storage/tarnresultstorage.h"

#include <QString>

class TarnImageObservation;
class TarnLocationObservation;

class TarnTextFileWriter : public JivDefaultOperation, private TarnResultSink
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath)
    Q_PROPERTY(QString databaseUri READ databaseUri)
    Q_PROPERTY(int maxFiles READ maxFiles WRITE setMaxFiles)
    Q_PROPERTY(int maxLines READ maxLines WRITE setMaxLines)
    Q_PROPERTY(qint64 lostDefects READ lostDefects)
    Q_PROPERTY(qint64 lostProducts READ lostProducts)
    Q_PROPERTY(qint64 lostImages READ lostImages)

public:
    explicit TarnTextFileWriter(QObject* parent = nullptr);
    ~TarnTextFileWriter() override;

    QString path() const { return _path; }
    void setPath(const QString& path);
    QString databaseUri() const { return QStringLiteral("file://") + _path; }
    int maxFiles() const { return _maxFiles; }
    void setMaxFiles(int count) { _maxFiles = count; }
    int maxLines() const { return _maxLines; }
    void setMaxLines(int count) { _maxLines = count; }
    qint64 lostDefects() const { return _storage.lostDefects(); }
    qint64 lostProducts() const { return _storage.lostProducts(); }
    qint64 lostImages() const { return _storage.lostImages(); }

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void aboutToChangeState(JivOperation::State newState) override;
    void process() override;
    void syncEvent(JivFlowController::SyncEvent* event) override;

public slots:
    void setProductCode(Tarn::ProductId id, QString code);

private:
    // TarnResultSink
    void frameStarted() override;
    void productIdReceived(Tarn::ProductId id) override;
    void defectReceived(const TarnLocationObservation& defect, const JivVariant& object, int storageLevel) override;
    void sideEdgeReceived(const TarnSideEdgeObservation& edge) override;
    void finishedProductReceived(const TarnProductObservation& product) override;
    void frameEnded() override;
    QString imageBaseUri() const override;

    void finishProduct();
    void deleteData(const QString& idText);
    void reset();

    TarnDefectFile _defectFile;
    TarnReportFolder _folder;
    int _maxFiles = 10;
    int _storedDefects = 0;
    int _maxLines = 65536;
    QString _path;
    TarnProductObservation _product;
    // An id that came while no defect file was open: it names the next product's file.
    bool _idPending = false;
    double _lastImageWidth = 0.0;
    TarnResultStorage _storage;
};

#endif // TARNTEXTFILEWRITER_H
