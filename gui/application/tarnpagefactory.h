/*
 * TarnPageFactory: the maker of one page class, which makes the page with the services
 * it is handed (TarnPageServices), registered by class name for as long as it lives: a
 * row of the pages' plug-in's registration table, added by TarnPageRegistration.
 *
 * The client program makes every page through create(), by the class name the page
 * table gives for its key, so that a class [resourceNames] puts in place of another gets
 * its services too. A later factory of a class name that is registered already is not
 * registered (logged at warning level) and its row removes nothing.
 *
 * Thread safety: changed only while plug-ins load or unload, read in the GUI thread at
 * other times; not locked.
 */
#ifndef TARNPAGEFACTORY_H
#define TARNPAGEFACTORY_H

#include "gui/application/tarngui_global.h"

#include <QByteArray>

class QWidget;
class TarnPageServices;

class TARNGUI_EXPORT TarnPageFactory
{
public:
    using Make = QWidget* (*)(const TarnPageServices& services);

    // The class name is borrowed: a string literal.
    TarnPageFactory(const char* className, Make make);
    ~TarnPageFactory();

    TarnPageFactory(const TarnPageFactory&) = delete;
    TarnPageFactory& operator=(const TarnPageFactory&) = delete;

    // A new parentless page of the class made with services; null when no factory of
    // that name is registered. The caller owns it.
    static QWidget* create(const QByteArray& className, const TarnPageServices& services);

private:
    const char* _className;
    bool _added;
};

#endif // TARNPAGEFACTORY_H
