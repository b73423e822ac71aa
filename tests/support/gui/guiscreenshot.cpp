#include "tests/support/gui/guiscreenshot.h"
#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace GuiScreenshot {

QString directory()
{
    const QString build = qEnvironmentVariable("QUALON_BUILD_DIR", QDir::currentPath());
    return QDir(build).filePath(QStringLiteral("screenshots"));
}

QString save(QWidget* widget, const QString& name)
{
    if (!widget || name.isEmpty() || !QDir().mkpath(directory()))
        return QString();
    if (!widget->isVisible())
        widget->show();
    // Posted layout requests and polish events must have run, or the grab shows a half-built view.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString path = QDir(directory()).filePath(name + QStringLiteral(".png"));
    return widget->grab().save(path, "PNG") ? path : QString();
}

} // namespace GuiScreenshot
