/*
 * Copies the given strings into the descriptor and leaves the title as untranslated bytes until
 * title() looks it up in the application's translators.
 */
#include "gui/application/tarnpagedescriptor.h"

#include <QCoreApplication>

TarnPageDescriptor::TarnPageDescriptor(const char* key, const char* title, int order, const char* className,
                                       Offer offer)
    : _key(QLatin1String(key)), _title(title), _order(order), _className(className), _offer(offer)
{
}

QString TarnPageDescriptor::title() const
{
    return QCoreApplication::translate("TarnPageDescriptor", _title.constData());
}
