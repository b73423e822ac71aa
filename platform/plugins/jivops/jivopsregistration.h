/*
 * The registration table of the framework plug-in jivops: its operations and drivers,
 * creatable and archivable by class name (module "JivOps"). Each is stored as one version
 * word and its property list.
 *
 * The plug-in's entry points (jivopsplugin.cpp) fill its table with it when the library
 * is loaded; a test that links the classes fills a table of its own.
 */
#ifndef JIVOPSREGISTRATION_H
#define JIVOPSREGISTRATION_H

class JivRegistrationTable;

namespace JivOps {
void registerClasses(JivRegistrationTable& table);
} // namespace JivOps

#endif // JIVOPSREGISTRATION_H
