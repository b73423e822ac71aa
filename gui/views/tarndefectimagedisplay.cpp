/*
 * Shows one defect at a time, with the iterator _defect as the state that the display methods
 * read. setDefect() and step() change it and then run updateImage(), which fetches the picture,
 * fills the labels and builds the mask. The picture goes to layer 0 of the viewport and the mask
 * to layer 1. If the picture is not ready in time, imageRead() listens to the reader and runs
 * updateImage() again once it is there. The age, the acknowledgement text and the browse buttons
 * are also refreshed separately, by the timer and by signals of the services.
 */
#include "gui/views/tarndefectimagedisplay.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/application/tarnengineconnection.h"
#include "gui/application/tarnengineinterface.h"
#include "gui/application/tarnoutputacknowledgement.h"
#include "gui/toolkit/tarnclasslabel.h"
#include "gui/views/tarndefectimagereader.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "gui/toolkit/tarnimageviewportadapter.h"
#include "gui/toolkit/tarnrulers.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "platform/core/jivclock.h"
#include "platform/core/jivcolor4.h"
#include "platform/core/jivexception.h"
#include "platform/core/jivimageconversion.h"
#include "platform/core/jivmatrix.h"
#include "platform/net/jivnetwork.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivmeasurebar.h"

#include "ui_tarndefectimagedisplay.h"

#include <algorithm>
#include <climits>

namespace {

// The coloured mask of a defect: its region-of-interest mask placed at the region's corner
// in a transparent picture of the image's size; elements outside the image are skipped.
JivVariant colouredMask(const TarnImageObservation& defect, const JivVariant& image)
{
    // Without mask elements or an image matrix the result is an invalid variant, which the caller
    // stores as "no mask".
    const JivMatrix<uchar> mask = defect.roiMask();
    if (mask.rows() * mask.columns() == 0 || !image.typelessMatrix())
        return JivVariant();
    const JivRectangle<int> region = defect.roiRectangle();
    const int rows = image.typelessMatrix()->rows();
    const int columns = image.typelessMatrix()->columns();
    JivMatrix<JivColor4<uchar>> picture(rows, columns);
    const JivColor4<uchar> red(255, 0, 0, 255);
    const JivColor4<uchar> orange(255, 127, 0, 255);
    for (int r = 0; r < mask.rows(); ++r) {
        // Mask row r lands on image row top + r. With a top of -3, rows 0 to 2 are skipped and row
        // 3 is drawn on image row 0; columns work the same way from the left edge.
        const int y = region.top() + r;
        if (y < 0 || y >= rows)
            continue;
        for (int c = 0; c < mask.columns(); ++c) {
            const int x = region.left() + c;
            if (x < 0 || x >= columns)
                continue;
            // Mask values other than 1 and 2 leave the picture element as it was created.
            const uchar value = mask.at(r, c);
            if (value == 1)
                picture(y, x) = red;
            else if (value == 2)
                picture(y, x) = orange;
        }
    }
    return JivVariant(picture);
}

void setupRuler(JivMeasureBar* ruler)
{
    TarnRulers::setLengthLevels(ruler);
    ruler->setDrawUnitNames(true);
}

} // namespace

// The parent argument is ignored and the base gets a null parent dialog, so the maker must not
// count on the parent to delete this display.
TarnDefectImageDisplay::TarnDefectImageDisplay(TarnDefectIterator defect, QWidget*)
    : TarnDialog(QPoint(0, 0), TarnDialog::TopLeft, nullptr)
    , _ui(new Ui::DefectImageDisplay)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    setDialogContent(content);
    setButtonsVisible(false);

    JivImageViewport* viewport = _ui->_pDefectImageDisplay->imageViewport();
    // The new adapter wraps the one the viewport has now, so that one must be fetched before
    // setAdapter() replaces it. The 1 x 1 size holds until a defect or the engine gives another.
    _pAdapter = new TarnImageViewportAdapter(QSizeF(1.0, 1.0), viewport->adapter());
    viewport->setAdapter(_pAdapter);
    viewport->setProperty("unitSystem", 0);
    viewport->setProperty("fitMode", QStringLiteral("FitToView"));
    // setShowDefectMask() draws into layer 1 above the picture's layer 0, so this layer has to be
    // added before the first setDefect().
    viewport->addLayer(nullptr, 0.99);
    _pHorizontalRuler = _ui->_pDefectImageDisplay->horizontalMeasureBar();
    _pVerticalRuler = _ui->_pDefectImageDisplay->verticalMeasureBar();
    setupRuler(_pHorizontalRuler);
    setupRuler(_pVerticalRuler);

    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    tools->setButtonVisible(TarnImageControlFrame::SaveSettings, false);
    connect(tools, &TarnImageControlFrame::zoomInClicked, viewport, &JivImageViewport::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, viewport, &JivImageViewport::zoomOut);
    connect(tools, &TarnImageControlFrame::actualSizeClicked, viewport, &JivImageViewport::actualSize);
    connect(tools, &TarnImageControlFrame::fitToViewClicked, viewport, &JivImageViewport::fitToView);
    connect(tools, &TarnImageControlFrame::saveImageClicked, this, &TarnDefectImageDisplay::saveImage);
    connect(tools, &TarnImageControlFrame::maskClicked, this, &TarnDefectImageDisplay::setShowDefectMask);
    connect(tools, &TarnImageControlFrame::gridClicked, this, &TarnDefectImageDisplay::setShowGrid);
    connect(_ui->_pbtnNext, &QToolButton::clicked, this, &TarnDefectImageDisplay::nextImage);
    connect(_ui->_pbtnPrevious, &QToolButton::clicked, this, &TarnDefectImageDisplay::previousImage);

    _refreshTimer.setSingleShot(false);
    _refreshTimer.setInterval(1000);
    _refreshTimer.start();
    connect(&_refreshTimer, &QTimer::timeout, this, &TarnDefectImageDisplay::updateTime);
    updateTime();
    // Comes after the adapter and both rulers are set, because updateImage() writes the pixel size
    // to all three without checking for null.
    setDefect(defect);
    tools->setGridState(viewport->property("drawGrid").toBool());
}

TarnDefectImageDisplay::~TarnDefectImageDisplay()
{
    _defect = TarnDefectIterator();
    // The viewport must let go of the adapter before it is deleted, or it would keep a dangling
    // pointer until the widgets themselves are destroyed.
    _ui->_pDefectImageDisplay->imageViewport()->setAdapter(nullptr);
    delete _pAdapter;
    delete _ui;
}

void TarnDefectImageDisplay::setObservationModel(TarnAbstractObservationModel* model)
{
    // Dropping the old connections first also means that setting the same model twice does not
    // connect it twice. A model already deleted reads as null here, and Qt has removed its
    // connections by then.
    if (_pModel)
        disconnect(_pModel.data(), nullptr, this, nullptr);
    _pModel = model;
    if (!model) {
        // Without a model the age on show stands still until a new model starts the timer again.
        _refreshTimer.stop();
        return;
    }
    // Each of these changes can give the shown defect a neighbour, take one away or invalidate the
    // defect itself, so all four lead to the same check.
    connect(model, &TarnAbstractObservationModel::defectsAdded, this, &TarnDefectImageDisplay::checkBrowseButtonStates);
    connect(model, &TarnAbstractObservationModel::productDeleted, this, &TarnDefectImageDisplay::checkBrowseButtonStates);
    connect(model, &TarnAbstractObservationModel::observationsRemoved, this,
            &TarnDefectImageDisplay::checkBrowseButtonStates);
    connect(model, &TarnAbstractObservationModel::observationsAdded, this,
            &TarnDefectImageDisplay::checkBrowseButtonStates);
    _refreshTimer.start();
}

void TarnDefectImageDisplay::setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement)
{
    if (_pAcknowledgement)
        disconnect(_pAcknowledgement.data(), nullptr, this, nullptr);
    _pAcknowledgement = acknowledgement;
    if (acknowledgement)
        connect(acknowledgement, &TarnOutputAcknowledgement::acknowledgementStateChanged, this,
                &TarnDefectImageDisplay::updateAcknowledgementState);
    // Runs for a null service too, so that the text falls back to "not required" instead of
    // keeping the state told by the previous service.
    updateAcknowledgementState();
}

void TarnDefectImageDisplay::setEngineConnection(TarnEngineConnection* connection)
{
    _pConnection = connection;
    // A defect brings its own pixel size; before one, the engine's.
    QObject* engine = connection ? connection->engine() : nullptr;
    if (engine && !_defect.isValid())
        _pAdapter->setPixelSize(engine->property(TarnEngine::pixelSize).toSizeF());
    // The age depends on the connection's clock, so it is worked out again at once instead of at
    // the next timer tick.
    updateTime();
}

QDateTime TarnDefectImageDisplay::currentDateTimeUtc() const
{
    // The guarded pointer turns null when the connection is deleted, and the local clock takes
    // over from then on.
    return _pConnection ? _pConnection->currentDateTimeUtc() : Jiv::currentDateTimeUtc();
}

void TarnDefectImageDisplay::setDefect(TarnDefectIterator defect)
{
    _defect = defect;
    checkBrowseButtonStates();
    updateImage();
}

void TarnDefectImageDisplay::checkBrowseButtonStates()
{
    if (!_defect.isValid()) {
        _ui->_pbtnPrevious->setEnabled(false);
        _ui->_pbtnNext->setEnabled(false);
        return;
    }
    // The sums give temporary iterators, so _defect stays where it is while its neighbours are
    // tested.
    _ui->_pbtnPrevious->setEnabled((_defect - 1).isValid());
    _ui->_pbtnNext->setEnabled((_defect + 1).isValid());
}

void TarnDefectImageDisplay::step(int n)
{
    if (!_defect.isValid()) {
        checkBrowseButtonStates();
        return;
    }
    // Moves the iterator without testing the target; the browse buttons are the guard, being
    // enabled only when the neighbour was valid at the last check. They are set again after the
    // move because the new defect has other neighbours.
    _defect += n;
    updateImage();
    checkBrowseButtonStates();
}

void TarnDefectImageDisplay::previousImage()
{
    step(-1);
}

void TarnDefectImageDisplay::nextImage()
{
    step(1);
}

void TarnDefectImageDisplay::updateImage()
{
    // Stays invalid when there is no defect, no reader or no picture yet, and the lower half then
    // blanks the picture. With an invalid defect the label block is skipped, so the texts keep
    // their last values.
    JivVariant image;
    if (_defect.isValid()) {
        const TarnImageObservation& d = *_defect.operator->();
        TarnDefectImageReader* reader = TarnDefectImageReader::instance();
        // The operator asked for this defect: worth waiting for, but never beyond the
        // network time-out; a picture still on its way is drawn when it comes.
        if (reader && reader->prepare(_defect, JivNetwork::timeoutMilliseconds))
            image = _defect->image();
        else if (reader && !_bWaitingForImage) {
            // The flag keeps this to one connection however many defects are stepped through while
            // waiting; a second one would call imageRead() twice for every signal.
            _bWaitingForImage = true;
            connect(reader, &TarnDefectImageReader::imageRead, this, &TarnDefectImageDisplay::imageRead);
        }
        const double x = d.xResolution();
        const double y = d.yResolution();
        JivImageViewport* viewport = _ui->_pDefectImageDisplay->imageViewport();
        viewport->setProperty("pixelSize", QSizeF(x, y));
        // The measuring tool tip uses the defect's own pixel size, as the rulers do.
        _pAdapter->setPixelSize(QSizeF(x, y));
        // The rulers take one direction each: the horizontal one the x size, the vertical one the
        // y size. The adapter needs both, as a defect's pixels need not be square.
        _pHorizontalRuler->setPhysicalPixelSize(x);
        _pVerticalRuler->setPhysicalPixelSize(y);
        _ui->_plblTime->setText(Tarn::dateTimeToString(d.time()));
        updateTime();
        updateAcknowledgementState();
        _ui->_plblOutputs->setText(TarnGui::stringData(d, Tarn::DefectOutputsTextRole, tr("No output")));
        _ui->_plblY->setText(Tarn::lengthToString(d.mmY(), -1));
        const auto length = [&d](int role) { return Tarn::lengthToString(TarnGui::doubleData(d, role), -1); };
        _ui->_plblDistanceToLeftProductEdge->setText(length(Tarn::DistanceToLeftProductEdgeRole));
        _ui->_plblDistanceToRightProductEdge->setText(length(Tarn::DistanceToRightProductEdgeRole));
        _ui->_plblDistanceToLeftLaneEdge->setText(length(Tarn::DistanceToLeftLaneEdgeRole));
        _ui->_plblDistanceToRightLaneEdge->setText(length(Tarn::DistanceToRightLaneEdgeRole));
        _ui->_plblLaneIndex->setText(QString::number(TarnGui::intData(d, Tarn::LaneIndexRole)));
        // The fallback of -1 is used when the defect carries no shade class, so that it is not
        // taken for class 0.
        _ui->_plblShadeClass->setText(Tarn::shadeClassName(TarnGui::intData(d, Tarn::DefectShadeClassRole, -1)));
        _ui->_plblContrast->setText(measurementToString(Tarn::DefectContrastRole, _defect));
        _ui->_plblDiameter->setText(length(Tarn::DefectDiameterRole));
        _ui->_plblArea->setText(Tarn::areaToString(TarnGui::doubleData(d, Tarn::DefectAreaRole)));
        _ui->_plblWidth->setText(length(Tarn::DefectWidthRole));
        _ui->_plblHeight->setText(length(Tarn::DefectLengthRole));
        _ui->_plblAspectRatio->setText(
            QStringLiteral("%L1").arg(TarnGui::doubleData(d, Tarn::AspectRatioRole), 0, 'f', 2));
        updateClassLabels();
    }
    JivImageViewport* viewport = _ui->_pDefectImageDisplay->imageViewport();
    if (image.isValid()) {
        viewport->setOpacity(1.0, 0);
        _ui->_pDefectImageDisplay->setImage(image, 0);
        // The mask is sized after the picture, so it can only be built once the picture is there.
        _maskImage = colouredMask(*_defect.operator->(), image);
    } else {
        // A small placeholder replaces the old picture and zero opacity hides it, so no earlier
        // defect's picture stays beside the new texts. The branch above sets the opacity back to
        // 1.
        _ui->_pDefectImageDisplay->setImage(JivVariant(JivMatrix<uchar>(10, 10)), 0);
        viewport->setOpacity(0.0, 0);
        // Never the previous defect's mask over a defect without picture.
        _maskImage = JivVariant();
    }
    // Puts the new mask on the layer, or clears it, according to the switch the operator last set;
    // without this call the previous defect's mask would remain drawn.
    setShowDefectMask(_bShowMask);
}

void TarnDefectImageDisplay::imageRead(const QString&, bool ok)
{
    // The signal may concern another defect's picture, and the address is not compared. What
    // counts is whether the defect on show still has a picture pending; if so, or if the read
    // failed, the connection stays for a later signal.
    if (!ok || !_defect.isValid() || _defect->hasPendingImage())
        return;
    // Flag and connection are cleared before updateImage(), which may have to start waiting again
    // and can connect only while the flag is off.
    _bWaitingForImage = false;
    disconnect(TarnDefectImageReader::instance(), &TarnDefectImageReader::imageRead, this, nullptr);
    updateImage();
}

void TarnDefectImageDisplay::updateClassLabels()
{
    QStringList names = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassNamesRole);
    QStringList colors = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassColorsRole);
    // A defect without class data still gets one label, "Undefined" in grey.
    if (names.isEmpty())
        names.append(tr("Undefined"));
    if (colors.isEmpty())
        colors.append(QStringLiteral("#777"));
    // Deleting a widget also takes it out of its layout, so the labels need no separate removal.
    // The list must be emptied afterwards, or the next call would delete them again.
    qDeleteAll(_classLabels);
    _classLabels.clear();
    // Names and colours are paired by index, and the shorter list sets the number of labels, so
    // at() stays within both.
    const qsizetype n = qMin(names.size(), colors.size());
    for (qsizetype i = 0; i < n; ++i) {
        auto* label = new TarnClassLabel(names.at(i), colors.at(i), -1, nullptr);
        _ui->_pClassNameLayout->addWidget(label);
        _classLabels.append(label);
    }
}

void TarnDefectImageDisplay::setShowDefectMask(bool para)
{
    _bShowMask = para;
    // The mask itself is kept in _maskImage while it is switched off, so switching it on again
    // needs no new computation.
    _ui->_pDefectImageDisplay->setImage(para ? _maskImage : JivVariant(), 1);
}

void TarnDefectImageDisplay::setShowGrid(bool para)
{
    _ui->_pDefectImageDisplay->imageViewport()->setDrawGrid(para);
}

QString TarnDefectImageDisplay::measurementToString(Tarn::ObservationDataRole role, TarnDefectIterator defect) const
{
    // An invalid iterator is formatted as the value 0 instead of being dereferenced.
    const double value = defect.isValid() ? TarnGui::doubleData(*defect.operator->(), role) : 0.0;
    return TarnGui::measurementToString(role, value);
}

void TarnDefectImageDisplay::updateTime()
{
    if (!_defect.isValid())
        return;
    // The difference is a 64-bit number and is limited before the cast to int: 3000000000 seconds
    // becomes 2147483647 instead of wrapping to a negative age. It is negative when the defect's
    // time lies ahead of the clock.
    const qint64 seconds = _defect->time().secsTo(currentDateTimeUtc());
    _ui->_plblTimeAgo->setText(TarnGui::timeName(int(std::clamp<qint64>(seconds, INT_MIN, INT_MAX))));
}

void TarnDefectImageDisplay::updateAcknowledgementState()
{
    if (!_defect.isValid())
        return;
    // Without the service the state is "not required", which is shown in grey; open
    // acknowledgements are red and given ones green.
    const Tarn::AcknowledgementState state =
        _pAcknowledgement ? _pAcknowledgement->state(_defect) : Tarn::AcknowledgementNotRequired;
    _ui->_plblAcknowledgement->setText(TarnGui::acknowledgementText(state));
    switch (state) {
    case Tarn::AcknowledgementNotRequired:
        _ui->_plblAcknowledgement->setStyleSheet(QStringLiteral("color: #bbb"));
        break;
    case Tarn::NotAcknowledged:
        _ui->_plblAcknowledgement->setStyleSheet(QStringLiteral("color: #f00"));
        break;
    case Tarn::Acknowledged:
        _ui->_plblAcknowledgement->setStyleSheet(QStringLiteral("color: #0f0"));
        break;
    }
}

void TarnDefectImageDisplay::saveImage()
{
    if (!_defect.isValid())
        return;
    TarnDefectImageReader* reader = TarnDefectImageReader::instance();
    // The picture on show may still be pending, so saving prepares it again and can block the GUI
    // for up to the network time-out. On failure it returns without a message.
    if (!reader || !reader->prepare(_defect, JivNetwork::timeoutMilliseconds))
        return;
    QImage image;
    try {
        if (!_defect->image().isValid())
            return;
        image = _defect->toQImage(true);
    } catch (const JivException&) {
        // A region of interest that does not fit its picture: nothing to save.
        return;
    }
    if (image.isNull())
        return;
    Jiv::setQImageFormat(image, QImage::Format_ARGB32);
    // The name uses the same clock as the age, turned to local time. Hyphens separate the time's
    // parts because Windows does not allow colons in file names.
    const QString name = QStringLiteral("single/%1.png")
                             .arg(currentDateTimeUtc().toLocalTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")));
    const QString message = TarnGui::saveImage(image, name);
    // An empty text means there is nothing to tell the operator, so no signal is sent.
    if (!message.isEmpty())
        emit textMessage(message, 0, TarnGui::savedImageMessageTime);
}
