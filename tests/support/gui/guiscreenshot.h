/*
 * GuiScreenshot: saves what a widget shows as a PNG file in the build tree, so that a
 * view can be looked at as an operator would see it.
 *
 * save(widget, name) lays the widget out and shows it (on the offscreen platform nothing
 * reaches a screen), grabs it and writes "<build>/screenshots/<name>.png", <build> being
 * QUALON_BUILD_DIR (set by CTest) or the working folder. Returns the file's path, or an
 * empty text when the file could not be written.
 *
 * Thread: GUI thread only.
 */
#ifndef GUISCREENSHOT_H
#define GUISCREENSHOT_H

#include <QString>

class QWidget;

namespace GuiScreenshot {

QString directory();
QString save(QWidget* widget, const QString& name);

} // namespace GuiScreenshot

#endif // GUISCREENSHOT_H
