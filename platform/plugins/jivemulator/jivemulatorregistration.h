/*
 * The registration table of the emulator plug-in jivemulator: the emulated line-scan
 * camera and its texture generators, creatable and archivable by class name (module
 * "JivEmulator").
 *
 * Archive forms: a generator is one version word and its property list; the emulator is
 * a version word, its property list (textureGeneratorName among it, which makes the
 * generator again) and then the generator's settings: an int32 1 and the generator's
 * property list, or an int32 0 without generator.
 *
 * The plug-in's entry points (jivemulatorplugin.cpp) fill its table with it when the
 * library is loaded; a test that links the classes fills a table of its own.
 */
#ifndef JIVEMULATORREGISTRATION_H
#define JIVEMULATORREGISTRATION_H

class JivGenericInputArchive;
class JivGenericOutputArchive;
class JivLineScanEmulator;
class JivRegistrationTable;

namespace JivEmulator {
void registerClasses(JivRegistrationTable& table);
} // namespace JivEmulator

void jivSerialize(JivGenericOutputArchive& archive, JivLineScanEmulator& emulator, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, JivLineScanEmulator& emulator, unsigned int version);

#endif // JIVEMULATORREGISTRATION_H
