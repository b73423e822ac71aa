/*
 * Stores products as text files in a report folder, fed by the sink calls that _storage makes from
 * process() and syncEvent(). Between frameStarted() and frameEnded() defects are appended to one
 * open defect file; finishProduct() then closes it, applies retention and puts the product into
 * _pending. writePending() empties that list into code files and the index, and keeps it whole on
 * failure for a later attempt. folderFailed() and folderWorks() share _folderOut, so a long outage
 * gives one message at its start and one at its end.
 */
#include "base/storage/tarntextfilewriter.h"

#include "platform/core/jivclock.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"
#include "core/observation/tarnsideedgeobservation.h"

// _storage keeps this object as both writer and sink. Being the last member, it is destroyed
// first, so its image thread ends while the other members still exist.
TarnTextFileWriter::TarnTextFileWriter(QObject* parent)
    : JivDefaultOperation(parent)
    , _storage(this, this)
{
    setProtectionLevel("path", 2);
    reset();
}

TarnTextFileWriter::~TarnTextFileWriter() = default;

JIV_DEFINE_META_OBJECT(TarnTextFileWriter, "TarnTextFileWriter", 0)

void TarnTextFileWriter::setPath(const QString& path)
{
    // Later names are made by plain concatenation, so "/data/rep" must become "/data/rep/". An
    // empty path stays empty rather than turning into the root folder.
    _path = !path.isEmpty() && !path.endsWith(QLatin1Char('/')) ? path + QLatin1Char('/') : path;
}

void TarnTextFileWriter::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset) {
        // The parameter hides the method of the same name, hence this->.
        this->reset();
        _pending.clear();
        _folderOut = false;
        _outageLines = 0;
        _folder.setPath(_path);
    }
}

void TarnTextFileWriter::aboutToChangeState(JivOperation::State newState)
{
    JivDefaultOperation::aboutToChangeState(newState);
    if (newState != JivOperation::Stopped)
        return;
    // Gives a product cut off by the stop an end time and the last width seen. If no frame is
    // open, finishProduct() discards these values again.
    if (!_product.isFinished()) {
        _product.setEndTime(Jiv::currentDateTimeUtc());
        _product.setWidth(_lastImageWidth);
    }
    finishProduct();
    endRun();
    // Must come last: finishProduct() may still queue image deletions, and a deletion after the
    // stop would start a new thread.
    _storage.stopImageWriter();
}

void TarnTextFileWriter::process()
{
    _storage.process(activeInputGroup());
}

void TarnTextFileWriter::syncEvent(JivFlowController::SyncEvent* event)
{
    _storage.syncEvent(event);
}

QString TarnTextFileWriter::imageBaseUri() const
{
    return QStringLiteral("file://") + _path + QStringLiteral("images/");
}

void TarnTextFileWriter::sideEdgeReceived(const TarnSideEdgeObservation& edge)
{
    _lastImageWidth = edge.mmImageWidth();
}

void TarnTextFileWriter::finishedProductReceived(const TarnProductObservation& product)
{
    // Replaces the whole observation, including the id and start time set by productIdReceived().
    // _fileId is separate and goes on naming the defect file.
    _product = product;
}

void TarnTextFileWriter::frameEnded()
{
    finishProduct();
}

void TarnTextFileWriter::setProductCode(Tarn::ProductId id, QString code)
{
    // Touches _folder alone and none of the per-product fields, because it may run beside the
    // processing thread.
    _folder.writeCodeFile(id, code);
}

void TarnTextFileWriter::productIdReceived(Tarn::ProductId id)
{
    _product.setProductId(id);
    _product.setTime(Tarn::toDateTime(id));
    if (_frameOpen) {
        _fileId = id;
        if (_defectFile.isOpen())
            _defectFile.rename(_folder.path(), id);
        _idPending = false;
    } else {
        // The id came ahead of its product's StartInput: the previous product's file is
        // closed and keeps its name; this id names the next one.
        _idPending = true;
    }
}

void TarnTextFileWriter::frameStarted()
{
    _frameOpen = true;
    _fileOpened = false;
    _fileId = Tarn::invalidProductId;
    // A failure does not end the frame: _frameOpen stays true, and writeLine() tries to open the
    // file again at the next defect.
    if (!_defectFile.start(_folder.path())) {
        folderFailed(tr("Cannot open %1 for writing.").arg(_defectFile.fileName()));
    } else {
        _fileOpened = true;
        folderWorks();
    }
    // Done after start(), since there must be an open file to rename. If opening failed, _fileId
    // still keeps the name for the later reopen.
    if (_idPending) {
        _fileId = _product.productId();
        if (_defectFile.isOpen())
            _defectFile.rename(_folder.path(), _fileId);
        _idPending = false;
    }
}

void TarnTextFileWriter::defectReceived(const TarnLocationObservation& defect, const JivVariant& object, int level)
{
    // Defects turned away here, over the limit or without a class, are not counted as lost.
    if (!_frameOpen || _storedDefects >= _maxLines || !defect.hasData(Tarn::ClassificationRole))
        return;
    const bool withImage = level > 1 && object.type() == Tarn::ImageObservation;
    // The line first: an image whose defect is not in the file would be found by nobody.
    if (!writeLine(TarnReportFormat::defectLine(defect))) {
        // Two counts with different lives: _outageLines covers the current outage and is cleared
        // when it ends, while the storage's count runs on.
        ++_outageLines;
        _storage.addLostDefects(1);
        if (withImage)
            _storage.addLostImages(1);
        return;
    }
    if (withImage)
        _storage.queueImage(object.value<TarnImageObservation>());
    // Testing for equality logs the warning once per product: with a limit of 65536 the 65536th
    // stored line triggers it, and the next defect already returns at the top. Lines that failed
    // do not use up the limit.
    if (++_storedDefects == _maxLines) {
        logWarning("%s", tr("Maximum number of defects reached on product %1.")
                             .arg(Tarn::toString(_product.productId()))
                             .toLocal8Bit()
                             .constData());
    }
}

bool TarnTextFileWriter::writeLine(const QByteArray& line)
{
    if (!_defectFile.isOpen()) {
        if (!_defectFile.reopen(_folder.path(), _fileId)) {
            folderFailed(tr("Cannot open %1 for writing.").arg(_defectFile.fileName()));
            return false;
        }
        // Tells finishProduct() that the file exists after all, so no empty one is requested for
        // this product.
        _fileOpened = true;
    }
    if (!_defectFile.append(line)) {
        folderFailed(tr("Cannot write to %1.").arg(_defectFile.fileName()));
        return false;
    }
    folderWorks();
    // A written line shows that the folder works, so waiting products are tried now instead of at
    // the next product end. The result is ignored because this line is stored either way.
    if (!_pending.isEmpty())
        writePending(_folder.retention(_maxFiles).retained);
    return true;
}

void TarnTextFileWriter::finishProduct()
{
    // No frame is open when a stop falls between two products; there is nothing to store then.
    if (!_frameOpen) {
        reset();
        return;
    }
    _defectFile.close();
    const TarnReportFolder::Retention retention = _folder.retention(_maxFiles);
    for (const QString& idText : retention.removed)
        deleteData(idText);

    PendingProduct finished;
    finished.id = _product.productId();
    finished.code = _product.productCode();
    finished.indexLine = TarnReportFormat::indexLine(_product);
    finished.needsDefectFile = !_fileOpened;
    _pending.append(finished);
    // Bounds memory in a long outage: the 10,001st waiting product pushes out the oldest, which
    // counts as lost.
    if (_pending.size() > maxPendingProducts) {
        _pending.removeFirst();
        _storage.addLostProducts(1);
    }
    writePending(retention.retained);
    reset();
}

// Works through all waiting products, then writes their index lines in one go. The flags record
// finished steps: if the second of three fails at its code file, no index line is written, and the
// next attempt skips the first product's files, resumes at the second and then writes all three
// lines.
bool TarnTextFileWriter::writePending(const QSet<QString>& retained)
{
    QString error;
    QByteArray lines;
    for (PendingProduct& product : _pending) {
        // A product whose defect file could never be made gets an empty one, so that the
        // index names no missing file.
        if (product.needsDefectFile) {
            TarnDefectFile empty;
            if (!empty.reopen(_folder.path(), product.id))
                return pendingFailed(tr("Cannot open %1 for writing.").arg(empty.fileName()));
            product.needsDefectFile = false;
        }
        if (!product.codeWritten) {
            // On a later attempt a code file that is there now came from setProductCode()
            // meanwhile, with the newer code.
            const QString codePath = _folder.filePath(Tarn::toString(product.id) + QStringLiteral("_code.txt"));
            if (!(product.retried && QFile::exists(codePath)) && !_folder.writeCodeFile(product.id, product.code, &error))
                return pendingFailed(error);
            product.codeWritten = true;
        }
        lines += product.indexLine;
    }
    if (!_folder.writeIndex(retained, lines, &error))
        return pendingFailed(error);
    // Cleared after the index is written and not before, so a product leaves the list once its
    // line is stored and is not added twice.
    _pending.clear();
    folderWorks();
    return true;
}

bool TarnTextFileWriter::pendingFailed(const QString& message)
{
    // Marks all products, even those behind the failing one, so that a code file found for them at
    // the next attempt is kept.
    for (PendingProduct& product : _pending)
        product.retried = true;
    folderFailed(message);
    return false;
}

void TarnTextFileWriter::folderFailed(const QString& message)
{
    if (_folderOut)
        return;
    _folderOut = true;
    logCritical("%s", message.toLocal8Bit().constData());
}

void TarnTextFileWriter::folderWorks()
{
    if (!_folderOut)
        return;
    _folderOut = false;
    logWarning("%s", tr("Writing to %1 works again; %2 defect lines could not be written meanwhile.")
                         .arg(_folder.path())
                         .arg(_outageLines)
                         .toLocal8Bit()
                         .constData());
    _outageLines = 0;
}

void TarnTextFileWriter::endRun()
{
    // A last attempt before giving up. If it succeeds, the list is empty and the outage over, so
    // nothing is reported below.
    if (!_pending.isEmpty())
        writePending(_folder.retention(_maxFiles).retained);
    if (_folderOut || !_pending.isEmpty()) {
        logCritical("%s", tr("Not stored in %1: %2 defect lines, %3 products.")
                              .arg(_folder.path())
                              .arg(_outageLines)
                              .arg(_pending.size())
                              .toLocal8Bit()
                              .constData());
    }
    // Must precede the clear, which would make the count 0. Lost defect lines are not added here,
    // as defectReceived() counted them one by one.
    _storage.addLostProducts(_pending.size());
    _pending.clear();
    _folderOut = false;
    _outageLines = 0;
}

void TarnTextFileWriter::deleteData(const QString& idText)
{
    _folder.removeFile(_folder.filePath(idText + QStringLiteral("_defects.txt")));
    _folder.removeFile(_folder.filePath(idText + QStringLiteral("_code.txt")));
    const Tarn::ProductId id = Tarn::toProductId(idText);
    if (id == Tarn::invalidProductId)
        return; // not an id text: there is no image folder of it
    // May start the image writer thread even in a run that has stored no image.
    _storage.deleteImages(id);
}

// Clears what belongs to one product. _pending, _folderOut and _outageLines outlive it because an
// outage can span products, and _lastImageWidth stays for a product stopped before its first side
// edge.
void TarnTextFileWriter::reset()
{
    _product = TarnProductObservation();
    _storedDefects = 0;
    _idPending = false;
    _frameOpen = false;
    _fileOpened = false;
    _fileId = Tarn::invalidProductId;
}
