/*
 * TarnLiveImage: the one set-up of the engine's live image that the camera pages share
 * (brightness, crop, edges, calibration): the viewport fitted to the view without grid in
 * pan-and-zoom mode, the horizontal ruler in millimetres, the image tool bar reduced to
 * save image and zoom, and the engine's image(JivVariant) connected to the page's
 * setImage(JivVariant) slot.
 *
 * A page calls setUp() once in its constructor, then take() in its setImage() slot and
 * save() in its saveImage() slot; the page keeps the newest observation itself. Nothing
 * here holds state. Thread: GUI thread only (images arrive through an automatic
 * connection, queued when the engine emits them in another thread).
 */
#ifndef TARNLIVEIMAGE_H
#define TARNLIVEIMAGE_H

#include <QSize>

class JivImageDisplay;
class JivMeasureBar;
class JivVariant;
class QObject;
class TarnImageControlFrame;
class TarnImageObservation;
class TarnPageServices;

namespace TarnLiveImage {

// Sets up display and tool bar for page (which has the slots saveImage() and
// setImage(JivVariant)) and connects the engine's live image to it when there is an
// engine. Returns the display's horizontal ruler.
JivMeasureBar* setUp(JivImageDisplay* display, TarnImageControlFrame* toolBar, QObject* page, QObject* engine,
                     double pixelWidth);

// Takes value when it is an image observation (into current) and shows its image on layer
// 0 when it holds one. True when a picture was shown; anything else is ignored.
bool take(const JivVariant& value, TarnImageObservation& current, JivImageDisplay* display);

// Columns and rows of the observation's picture; an empty size without a matrix.
QSize size(const TarnImageObservation& current);

// Stores the picture's columns and rows in width and height; true when they changed.
bool followSize(const TarnImageObservation& current, int* width, int* height);

// Saves the observation's picture as a web image, named by the engine connection's clock,
// and tells the operator where through the services; nothing without a convertible
// picture or an engine connection.
void save(const TarnImageObservation& current, const TarnPageServices& services);

} // namespace TarnLiveImage

#endif // TARNLIVEIMAGE_H
