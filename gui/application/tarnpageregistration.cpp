/*
 * Registers a page and later removes its key only if accepted, since a refused duplicate shares
 * that key.
 */
#include "gui/application/tarnpageregistration.h"

#include "gui/application/tarnpagemanager.h"

TarnPageRegistration::TarnPageRegistration(const TarnPageDescriptor& page)
    : _key(page.key()), _added(TarnPageManager::addPage(page))
{
}

TarnPageRegistration::~TarnPageRegistration()
{
    if (_added)
        TarnPageManager::removePage(_key);
}
