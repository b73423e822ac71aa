#include "base/storage/tarntextfilewriter.h"

#include "platform/core/jivclock.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"
#include "core/observation/tarnsideedgeobservation.h"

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
    _path = !path.isEmpty() && !path.endsWith(QLatin1Char('/')) ? path + QLatin1Char('/') : path;
}

void TarnTextFileWriter::check(bool reset)
{
    JivDefaultOperation::check(reset);
    if (reset) {
        this->reset();
        _folder.setPath(_path);
    }
}

void TarnTextFileWriter::aboutToChangeState(JivOperation::State newState)
{
    JivDefaultOperation::aboutToChangeState(newState);
    if (newState != JivOperation::Stopped)
        return;
    if (!_product.isFinished()) {
        _product.setEndTime(Jiv::currentDateTimeUtc());
        _product.setWidth(_lastImageWidth);
    }
    finishProduct();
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
    _product = product;
}

void TarnTextFileWriter::frameEnded()
{
    finishProduct();
}

void TarnTextFileWriter::setProductCode(Tarn::ProductId id, QString code)
{
    _folder.writeCodeFile(id, code);
}

void TarnTextFileWriter::productIdReceived(Tarn::ProductId id)
{
    _product.setProductId(id);
    _product.setTime(Tarn::toDateTime(id));
    if (_defectFile.isOpen()) {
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
    if (!_defectFile.start(_folder.path())) {
        logCritical("%s", tr("Cannot open %1 for writing.").arg(_defectFile.fileName()).toLocal8Bit().constData());
        return;
    }
    if (_idPending) {
        _defectFile.rename(_folder.path(), _product.productId());
        _idPending = false;
    }
}

void TarnTextFileWriter::defectReceived(const TarnLocationObservation& defect, const JivVariant& object, int level)
{
    if (!_defectFile.isOpen() || _storedDefects >= _maxLines || !defect.hasData(Tarn::ClassificationRole))
        return;
    if (level > 1 && object.type() == Tarn::ImageObservation)
        _storage.queueImage(object.value<TarnImageObservation>());
    _defectFile.append(TarnReportFormat::defectLine(defect));
    if (++_storedDefects == _maxLines) {
        logWarning("%s", tr("Maximum number of defects reached on product %1.")
                             .arg(Tarn::toString(_product.productId()))
                             .toLocal8Bit()
                             .constData());
    }
}

void TarnTextFileWriter::finishProduct()
{
    if (!_defectFile.isOpen()) {
        reset();
        return;
    }
    _defectFile.close();
    const TarnReportFolder::Retention retention = _folder.retention(_maxFiles);
    for (const QString& idText : retention.removed)
        deleteData(idText);
    setProductCode(_product.productId(), _product.productCode());
    _folder.writeIndex(retention.retained, TarnReportFormat::indexLine(_product));
    reset();
}

void TarnTextFileWriter::deleteData(const QString& idText)
{
    _folder.removeFile(_folder.filePath(idText + QStringLiteral("_defects.txt")));
    _folder.removeFile(_folder.filePath(idText + QStringLiteral("_code.txt")));
    const Tarn::ProductId id = Tarn::toProductId(idText);
    if (id == Tarn::invalidProductId)
        return; // not an id text: there is no image folder of it
    _storage.deleteImages(id);
}

void TarnTextFileWriter::reset()
{
    _product = TarnProductObservation();
    _storedDefects = 0;
    _idPending = false;
}
