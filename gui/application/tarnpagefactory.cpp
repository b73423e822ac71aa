#include "gui/application/tarnpagefactory.h"

#include "gui/application/tarnguilog.h"

#include <QHash>
#include <QString>

namespace {

// Never destroyed: a plug-in unloaded at the end of the process still takes its
// factories back after every other static of this library has gone.
QHash<QByteArray, TarnPageFactory::Make>& registered()
{
    static auto* factories = new QHash<QByteArray, TarnPageFactory::Make>;
    return *factories;
}

} // namespace

TarnPageFactory::TarnPageFactory(const char* className, Make make) : _className(className), _added(false)
{
    const QByteArray name(className);
    if (name.isEmpty() || !make)
        return;
    if (registered().contains(name)) {
        TarnGui::logWarning(
            QStringLiteral("The page class %1 has a factory already; a second one is not registered.")
                .arg(QString::fromLatin1(name)));
        return;
    }
    registered().insert(name, make);
    _added = true;
}

TarnPageFactory::~TarnPageFactory()
{
    if (_added)
        registered().remove(QByteArray(_className));
}

QWidget* TarnPageFactory::create(const QByteArray& className, const TarnPageServices& services)
{
    const Make make = registered().value(className);
    return make ? make(services) : nullptr;
}
