/*
 * Connects an image display, its tool bar and the engine to a page, and handles the pictures that
 * then arrive. After setUp() each engine image reaches the page's slot, where take() unpacks and
 * shows it and followSize() tells whether its dimensions differ from the last ones. The
 * observation stays with the caller, who passes it back in for measuring and saving. Saving
 * reports to the operator through the page services.
 */
#include "ui/pages/tarnliveimage.h"

#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "gui/application/tarnpageservices.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnrulers.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "platform/widgets/jivmeasurebar.h"
#include "gui/application/tarnengineinterface.h"

namespace TarnLiveImage {

JivMeasureBar* setUp(JivImageDisplay* display, TarnImageControlFrame* toolBar, QObject* page, QObject* engine,
                     double pixelWidth)
{
    JivImageViewport* viewport = display->imageViewport();
    viewport->setFitMode(JivImageViewport::FitToView);
    viewport->setDrawGrid(false);
    viewport->setSelectionMode(JivImageViewport::PanAndZoom);

    JivMeasureBar* bar = display->horizontalMeasureBar();
    TarnRulers::setLengthLevels(bar);
    bar->setDrawUnitNames(true);
    bar->setPhysicalPixelSize(pixelWidth);
    display->setShowVerticalMeasureBar(false);

    for (TarnImageControlFrame::Button button : {TarnImageControlFrame::Mask, TarnImageControlFrame::SaveSettings,
                                                 TarnImageControlFrame::Grid, TarnImageControlFrame::ActualSize})
        toolBar->setButtonVisible(button, false);
    // The page is known here only as a QObject, so its slots are looked up by name at run time: a
    // page without saveImage() still compiles, but its save button does nothing.
    QObject::connect(toolBar, SIGNAL(saveImageClicked()), page, SLOT(saveImage()));
    QObject::connect(toolBar, &TarnImageControlFrame::zoomInClicked, viewport, &JivImageViewport::zoomIn);
    QObject::connect(toolBar, &TarnImageControlFrame::zoomOutClicked, viewport, &JivImageViewport::zoomOut);
    QObject::connect(toolBar, &TarnImageControlFrame::fitToViewClicked, viewport, &JivImageViewport::fitToView);

    if (engine)
        QObject::connect(engine, TarnEngine::Signals::image.code, page, SLOT(setImage(JivVariant)));
    return bar;
}

bool take(const JivVariant& value, TarnImageObservation& current, JivImageDisplay* display)
{
    if (value.type() != Tarn::ImageObservation)
        return false;
    // The observation is replaced before its image is checked, so a false result can still leave a
    // new one without a picture in current.
    current = value.value<TarnImageObservation>();
    const JivVariant image = current.image();
    if (!image.isValid())
        return false;
    display->setImage(image, 0);
    return true;
}

QSize size(const TarnImageObservation& current)
{
    const JivVariant image = current.image();
    const JivTypelessMatrix* matrix = image.typelessMatrix();
    // QSize() is -1 by -1, not 0 by 0, so for a caller that starts at 0 by 0 followSize() reports
    // a change on the first observation without a matrix and none on the next.
    return matrix ? QSize(matrix->columns(), matrix->rows()) : QSize();
}

bool followSize(const TarnImageObservation& current, int* width, int* height)
{
    const QSize picture = size(current);
    if (picture.width() == *width && picture.height() == *height)
        return false;
    *width = picture.width();
    *height = picture.height();
    return true;
}

void save(const TarnImageObservation& current, const TarnPageServices& services)
{
    if (!current.image().isValid())
        return;
    const QImage picture = current.toQImage(true);
    TarnEngineConnection* connection = services.engineConnection();
    // A picture that cannot be converted is dropped without a message, and so is a save without an
    // engine connection, whose clock is needed below.
    if (picture.isNull() || !connection)
        return;
    const QString message = TarnGui::saveWebImage(picture, connection->currentDateTime());
    if (!message.isEmpty())
        services.sendTextMessage(message, 0, TarnGui::savedImageMessageTime);
}

} // namespace TarnLiveImage
