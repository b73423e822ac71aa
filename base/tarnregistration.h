/*
 * TarnBase::registerClasses: the registration table of the tarnbase plug-in, which makes
 * its operation classes creatable and archivable by class name for as long as the
 * plug-in is loaded (module "TarnBasePlugin").
 *
 * One row per class, in registration order. Every superclass name is "JivOperation" (also
 * for the camera and database operations) except the image measure's, a compound that
 * archives fill ("JivOperationCompound", registered with addLoadedClass). A class that
 * keeps nothing but its stored properties is registered with addPropertyClass and
 * TarnOperationArchive::plainForm and needs no archive code; one with a form of its own
 * declares jivSerialize overloads (serialization/tarnoperationarchive.h) and is
 * registered with addClass.
 *
 * Adding a class: include its header in tarnregistration.cpp and add its row at the end
 * of the table, one line per class.
 *
 * The plug-in's entry points (tarnbaseplugin.cpp) fill its table with it when the library
 * loads; a test that links tarnbase_objects and wants classes by name fills a table of
 * its own (JivRegistrationTable, which takes the rows back when it goes).
 *
 * Thread safety: as for JivRegistrationTable.
 */
#ifndef TARNREGISTRATION_H
#define TARNREGISTRATION_H

class JivRegistrationTable;

namespace TarnBase {
// The plug-in's name, also the module of its class-info entries.
constexpr char pluginName[] = "TarnBasePlugin";

void registerClasses(JivRegistrationTable& table);
} // namespace TarnBase

#endif // TARNREGISTRATION_H
