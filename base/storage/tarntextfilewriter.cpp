#include "base/storage/tarntextfilewriter.h"

#include "platform/core/jivclock.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "base/tarnbaselog.h"
#include "core/observation/tarnimageobservation.h"
#include "base/storage/tarnimagewriterthread.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"
#include "core/observation/tarnsideedgeobservation.h"

namespace {
enum Input { ProductIdInput = 0, ObservationInput = 1 };
} // namespace

TarnTextFileWriter::TarnTextFileWriter(QObject* parent)
    : JivDefaultOperation(parent)
{
    addSocket(new JivInputSocket(QStringLiteral("product id")));
    auto* observation = new JivInputSocket(QStringLiteral("observation"));
    observation->setGroupId(1);
    addSocket(observation);
    setProtectionLevel("path", 2);
    reset();
}

TarnTextFileWriter::~TarnTextFileWriter()
{
    stopImageWriterThread();
}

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
    stopImageWriterThread();
}

void TarnTextFileWriter::process()
{
    if (activeInputGroup() != 1) {
        const JivInputSocket* input = inputAt(ProductIdInput);
        setProductId(Tarn::readProductId(input->firstObject(), JivKeel::unknownTypeErrorMessage(input)));
        return;
    }
    const JivVariant object = inputAt(ObservationInput)->firstObject();
    const unsigned int type = object.type();
    const TarnObservation* observation = TarnObservation::fromVariant(object);
    if (Tarn::isLocationObservationType(type)) {
        if (const auto* defect = dynamic_cast<const TarnLocationObservation*>(observation))
            storeDefect(*defect, object);
    } else if (Tarn::isSideEdgeObservationType(type)) {
        if (const auto* edge = dynamic_cast<const TarnSideEdgeObservation*>(observation))
            _lastImageWidth = edge->mmImageWidth();
    } else if (Tarn::isProductObservationType(type)) {
        const auto* product = dynamic_cast<const TarnProductObservation*>(observation);
        if (product && product->isFinished())
            _product = *product;
    }
}

void TarnTextFileWriter::syncEvent(JivFlowController::SyncEvent* event)
{
    if (event->type() == JivFlowController::StartInput)
        startNewProduct();
    else
        finishProduct();
}

void TarnTextFileWriter::setProductCode(Tarn::ProductId id, QString code)
{
    _folder.writeCodeFile(id, code);
}

void TarnTextFileWriter::setProductId(Tarn::ProductId id)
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

void TarnTextFileWriter::startNewProduct()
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

void TarnTextFileWriter::storeDefect(const TarnLocationObservation& defect, const JivVariant& object)
{
    const JivVariant levelValue = defect.data(Tarn::StorageLevelRole);
    const int level = levelValue.type() == JivVariant::Int ? levelValue.value<int>() : Tarn::NumericalDataAndImageStored;
    if (!_defectFile.isOpen() || _storedDefects >= _maxLines || !defect.hasData(Tarn::ClassificationRole) || level == 0)
        return;
    if (level > 1 && object.type() == Tarn::ImageObservation)
        storeImage(object.value<TarnImageObservation>());
    _defectFile.append(TarnReportFormat::defectLine(defect));
    if (++_storedDefects == _maxLines) {
        logWarning("%s", tr("Maximum number of defects reached on product %1.")
                             .arg(Tarn::toString(_product.productId()))
                             .toLocal8Bit()
                             .constData());
    }
}

void TarnTextFileWriter::storeImage(const TarnImageObservation& image)
{
    startImageWriterThread();
    _imageWriter->enqueueImage(image);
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
    startImageWriterThread();
    _imageWriter->deleteImages(id);
}

void TarnTextFileWriter::startImageWriterThread()
{
    if (_imageWriter)
        return;
    _imageWriter = std::make_unique<TarnImageWriterThread>(QStringLiteral("file://") + _path + QStringLiteral("images/"));
    _imageWriter->start();
}

void TarnTextFileWriter::stopImageWriterThread()
{
    if (!_imageWriter)
        return;
    _imageWriter->stop();
    _imageWriter.reset();
}

void TarnTextFileWriter::reset()
{
    _product = TarnProductObservation();
    _storedDefects = 0;
    _idPending = false;
}
