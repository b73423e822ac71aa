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
 * Failures never stop the graph. Every write is checked: a defect line is written whole
 * or not at all (TarnDefectFile cuts a torn line off again), and a defect whose line
 * could not be written is lost, its image not queued. While the folder cannot be written
 * (not writable, full), each later defect tries again, reopening its product's file, and
 * a finished product waits in memory (at most 10,000) with its index line and code until
 * its defect file, code file and index line can be written: at the next defect line
 * written, the next product end or the stop. So once the folder is writable again the
 * defects go on in their file and the index gains every finished product, once. An
 * outage is logged once, at its first failure (critical: "Cannot open %1 for writing."
 * or "Cannot write to %1."), and once when it ends (warning, with the number of defect
 * lines lost meanwhile); a stop during one logs what was finally not stored. A file that
 * cannot be removed stays. `lostDefects`, `lostProducts` and `lostImages` (read only)
 * count what was finally not stored. `waitForImageWriter` (false, not stored; set by the
 * engine at each start): a full image queue holds the processing back instead of
 * refusing images, for a camera that waits for the processing (TarnResultStorage).
 *
 * Threads: process() and syncEvent() in the processing thread; check() and
 * aboutToChangeState() in the thread that starts and stops the writer; setProductCode()
 * in its caller's. Code files are written one at a time (TarnReportFolder's lock).
 */
#ifndef TARNTEXTFILEWRITER_H
#define TARNTEXTFILEWRITER_H

#include "platform/keel/jivdefaultoperation.h"
#include "core/tarn.h"
#include "core/tarnstorageaddress.h"
#include "base/storage/tarndefectfile.h"
#include "core/observation/tarnproductobservation.h"
#include "base/storage/tarnreportfolder.h"
#include "base/storage/tarnresultsink.h"
#include "base/storage/tarnresultstorage.h"

#include <QList>
#include <QSet>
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
    Q_PROPERTY(bool waitForImageWriter READ waitsForImageWriter WRITE setWaitForImageWriter STORED false)

public:
    explicit TarnTextFileWriter(QObject* parent = nullptr);
    ~TarnTextFileWriter() override;

    QString path() const { return _path; }
    void setPath(const QString& path);
    QString databaseUri() const { return TarnStorageAddress::ofReportFolder(_path); }
    int maxFiles() const { return _maxFiles; }
    void setMaxFiles(int count) { _maxFiles = count; }
    int maxLines() const { return _maxLines; }
    void setMaxLines(int count) { _maxLines = count; }
    qint64 lostDefects() const { return _storage.lostDefects(); }
    qint64 lostProducts() const { return _storage.lostProducts(); }
    qint64 lostImages() const { return _storage.lostImages(); }
    bool waitsForImageWriter() const { return _storage.waitsForImageWriter(); }
    void setWaitForImageWriter(bool wait) { _storage.setWaitForImageWriter(wait); }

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

    // A finished product that is not in the index yet.
    struct PendingProduct
    {
        Tarn::ProductId id = Tarn::invalidProductId;
        QString code;
        bool codeWritten = false;
        bool retried = false;
        QByteArray indexLine;
        // Its defect file could never be made (a retained one removed is not made again).
        bool needsDefectFile = false;
    };
    static constexpr int maxPendingProducts = 10000;

    void finishProduct();
    bool writeLine(const QByteArray& line);
    bool writePending(const QSet<QString>& retained);
    bool pendingFailed(const QString& message);
    void folderFailed(const QString& message);
    void folderWorks();
    void endRun();
    void deleteData(const QString& idText);
    void reset();

    TarnDefectFile _defectFile;
    TarnReportFolder _folder;
    int _maxFiles = 10;
    int _storedDefects = 0;
    int _maxLines = 65536;
    QString _path;
    TarnProductObservation _product;
    // An id that came while no frame was open: it names the next product's file.
    bool _idPending = false;
    // Between StartInput and EndInput; the id naming the running product's file, and
    // whether that file was open at some time of the frame.
    bool _frameOpen = false;
    Tarn::ProductId _fileId = Tarn::invalidProductId;
    bool _fileOpened = false;
    QList<PendingProduct> _pending;
    // The folder failed and has not worked since; lines lost meanwhile.
    bool _folderOut = false;
    qint64 _outageLines = 0;
    double _lastImageWidth = 0.0;
    TarnResultStorage _storage;
};

#endif // TARNTEXTFILEWRITER_H
