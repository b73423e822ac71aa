/*
 * TarnPageManager: the pages the loaded plug-ins offer, one descriptor per page key, in
 * their order. The client program builds its navigation from it, the configuration's
 * default page table is its offered pages, and tests walk the pages through it.
 *
 * Concept: a page is registered once, with its plug-in (TarnPageRegistration, a row of the
 * plug-in's registration table), and leaves when the plug-in is unloaded. A later
 * descriptor of a key that is already registered is refused (logged at warning level):
 * the configuration file, not a second plug-in, replaces a key's class.
 *
 * Thread safety: changed only while plug-ins load or unload, read in the GUI thread at
 * other times; not locked.
 */
#ifndef TARNPAGEMANAGER_H
#define TARNPAGEMANAGER_H

#include "gui/application/tarngui_global.h"
#include "gui/application/tarnpagedescriptor.h"

#include <QList>

class TARNGUI_EXPORT TarnPageManager
{
public:
    // Every registered page, by ascending order (equal orders as registered).
    static QList<TarnPageDescriptor> pages();
    // An invalid descriptor for a key no plug-in registers.
    static TarnPageDescriptor page(const QString& key);

    // False (and nothing changed) when the key is taken or empty.
    static bool addPage(const TarnPageDescriptor& page);
    static void removePage(const QString& key);
};

#endif // TARNPAGEMANAGER_H
