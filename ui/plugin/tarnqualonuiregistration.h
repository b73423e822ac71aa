/*
 * The registration table of the user-interface plug-in qualonui: the client's pages,
 * each made by class name (as a QWidget, parentless, owned by the caller) while the
 * library is loaded. Pages are never archived, so a row is a default factory, a
 * class-registry entry under the plug-in's name with the superclass "QWidget" and the
 * page's descriptor (TarnPageRegistration: key, title, order), which TarnPageManager
 * holds as long as the library is loaded.
 *
 * The entry points (tarnqualonuiplugin.cpp) fill the plug-in's table with it when the
 * library is loaded; a test that links the pages fills a table of its own.
 */
#ifndef TARNQUALONUIREGISTRATION_H
#define TARNQUALONUIREGISTRATION_H

class JivRegistrationTable;

namespace TarnQualonUi {
void registerClasses(JivRegistrationTable& table);
} // namespace TarnQualonUi

#endif // TARNQUALONUIREGISTRATION_H
