/*
 * Settles the list of page keys once, at construction, and builds a page's widget on request. The
 * keys are kept, but class names are looked up in the application at each call, so TarnApplication
 * must exist before the constructor runs and at every later lookup. Creation tries two sources in
 * turn and ends in a marked placeholder, which isPlaceholder() recognises by that mark alone.
 */
#include "apps/qualonclient/tarnclientpages.h"

#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpagefactory.h"
#include "gui/application/tarnpagemanager.h"
#include "gui/application/tarnpageservices.h"
#include "platform/core/serialization/jivserializationfactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const char placeholderProperty[] = "qualonPlaceholder";

} // namespace

TarnClientPages::TarnClientPages(const QString& configFile)
{
    QStringList candidates;
    for (const TarnPageDescriptor& page : TarnPageManager::pages()) {
        if (page.isOffered())
            candidates << page.key();
    }
    if (QFileInfo::exists(configFile)) {
        QSettings settings(configFile, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("resourceNames"));
        for (const QString& key : settings.childKeys()) {
            // A key both offered and listed keeps its first place: offered A, B and listed B, C
            // give A, B, C.
            if (!candidates.contains(key))
                candidates << key;
        }
    }
    const TarnApplication* application = TarnApplication::instance();
    for (const QString& key : std::as_const(candidates)) {
        if (application->checkVisibility(key) && !application->resourceName(key).isEmpty())
            _keys << key;
    }
}

QString TarnClientPages::className(const QString& key) const
{
    return TarnApplication::instance()->resourceName(key);
}

QString TarnClientPages::title(const QString& key)
{
    const TarnPageDescriptor page = TarnPageManager::page(key);
    return page.isValid() ? page.title() : key;
}

QWidget* TarnClientPages::create(const QString& key, const TarnPageServices& services) const
{
    const QByteArray name = className(key).toLatin1();
    if (QWidget* page = TarnPageFactory::create(name, services))
        return page;
    JivSerialization::Void none;
    if (QWidget* page = JivSerializationFactory::create<QWidget, JivSerialization::Void>(name.constData(), none))
        return page;
    auto* placeholder = new QFrame;
    placeholder->setProperty(placeholderProperty, true);
    auto* layout = new QVBoxLayout(placeholder);
    // Both values go into one arg() call, so a title that itself contains %2 stays as it is;
    // chained calls would put the class name into it.
    auto* label = new QLabel(QCoreApplication::translate("TarnClientPages",
                                                         "The page \"%1\" is not available: no loaded plug-in "
                                                         "makes the class %2.")
                                 .arg(title(key), QString::fromLatin1(name)));
    label->setObjectName(QStringLiteral("_plblPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return placeholder;
}

bool TarnClientPages::isPlaceholder(const QWidget* page)
{
    // Null gives false, and so does a page without the property: its invalid variant converts to
    // false.
    return page && page->property(placeholderProperty).toBool();
}
