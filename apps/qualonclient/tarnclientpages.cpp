#include "apps/qualonclient/tarnclientpages.h"

#include "gui/tarnapplication.h"
#include "platform/core/serialization/jivserializationfactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const char* const defaultKeys[] = {"home",        "brightness", "crop",         "edges",         "calibration",
                                   "detectDefects", "selectClassifier", "defectRules", "productRules",
                                   "defineOutputs", "supervise"};

const char placeholderProperty[] = "qualonPlaceholder";

} // namespace

TarnClientPages::TarnClientPages(const QString& configFile)
{
    QStringList candidates;
    for (const char* key : defaultKeys)
        candidates << QLatin1String(key);
    if (QFileInfo::exists(configFile)) {
        QSettings settings(configFile, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("resourceNames"));
        for (const QString& key : settings.childKeys()) {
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
    static const char* const titles[][2] = {
        {"home", QT_TRANSLATE_NOOP("TarnClientPages", "Home")},
        {"brightness", QT_TRANSLATE_NOOP("TarnClientPages", "Brightness")},
        {"crop", QT_TRANSLATE_NOOP("TarnClientPages", "Crop")},
        {"edges", QT_TRANSLATE_NOOP("TarnClientPages", "Edges")},
        {"calibration", QT_TRANSLATE_NOOP("TarnClientPages", "Calibration")},
        {"detectDefects", QT_TRANSLATE_NOOP("TarnClientPages", "Detect defects")},
        {"selectClassifier", QT_TRANSLATE_NOOP("TarnClientPages", "Classifier")},
        {"defectRules", QT_TRANSLATE_NOOP("TarnClientPages", "Defect rules")},
        {"productRules", QT_TRANSLATE_NOOP("TarnClientPages", "Product rules")},
        {"defineOutputs", QT_TRANSLATE_NOOP("TarnClientPages", "Outputs")},
        {"supervise", QT_TRANSLATE_NOOP("TarnClientPages", "Supervise")},
        {"exportSettings", QT_TRANSLATE_NOOP("TarnClientPages", "Export settings")},
    };
    for (const auto& row : titles) {
        if (key == QLatin1String(row[0]))
            return QCoreApplication::translate("TarnClientPages", row[1]);
    }
    return key;
}

QWidget* TarnClientPages::create(const QString& key) const
{
    const QByteArray name = className(key).toLatin1();
    JivSerialization::Void none;
    if (QWidget* page = JivSerializationFactory::create<QWidget, JivSerialization::Void>(name.constData(), none))
        return page;
    auto* placeholder = new QFrame;
    placeholder->setProperty(placeholderProperty, true);
    auto* layout = new QVBoxLayout(placeholder);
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
    return page && page->property(placeholderProperty).toBool();
}
