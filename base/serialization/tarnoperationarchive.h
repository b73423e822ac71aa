/*
 * TarnOperationArchive: the archived form of the plug-in's operation classes, as their
 * serializers write and read it ahead of and around their stored properties.
 *
 *   plain class      uint32 0, uint32 0, the property list
 *   TarnImageSource  uint32 0, uint32 0, uint32 0, the property list, the camera driver as
 *                    a tracked pointer (-1 without driver)
 *   TarnImageMeasure its own form (tarnimagemeasure.h): uint32 0, the compound part, the
 *                    property list, the configuration map, the file name
 * The property list is JivSerialization::saveProperties' (objectName first), read back
 * through each operation's own setters, so a loaded operation is configured exactly as
 * one set by name. Version words are always written; a reader takes them only from an
 * archive whose format version is above 0 and consults none of their values.
 *
 * The jivSerialize() overloads below are what the plug-in's serializers
 * (JivSerializerTemplate, registered in tarnbaseplugin.cpp) call for each class; being
 * plain functions they are preferred to the fallback template of tarnpropertyarchive.h
 * (which writes the plain form too, for a class registered without a line here). A
 * class enters here with one TARN_DECLARE_OPERATION_ARCHIVE line and one definition line
 * in the matching source file.
 *
 * Thread safety: runs in the caller's thread, like the archive; the objects read or
 * written belong to that thread for the length of the call.
 */
#ifndef TARNOPERATIONARCHIVE_H
#define TARNOPERATIONARCHIVE_H

class JivGenericInputArchive;
class JivGenericOutputArchive;
class QObject;

namespace TarnOperationArchive {

// Version words ahead of the properties: the plain form (also that of the fallback in
// tarnpropertyarchive.h) and the image source's.
constexpr int plainVersionWords = 2;
constexpr int imageSourceVersionWords = 3;

// count version words 0.
void writeVersionWords(JivGenericOutputArchive& archive, int count);
// count version words, each read only at a format version above 0.
void readVersionWords(JivGenericInputArchive& archive, int count);

// Version words, then the property list.
void saveVersionedProperties(JivGenericOutputArchive& archive, const QObject& object, int versionWords);
void loadVersionedProperties(JivGenericInputArchive& archive, QObject& object, int versionWords);

} // namespace TarnOperationArchive

#define TARN_DECLARE_OPERATION_ARCHIVE(Class)                                          \
    class Class;                                                                       \
    void jivSerialize(JivGenericOutputArchive& archive, Class& object, unsigned int version); \
    void jivSerialize(JivGenericInputArchive& archive, Class& object, unsigned int version);

// Two version words and the property list.
TARN_DECLARE_OPERATION_ARCHIVE(TarnDefectShadeMeasure)
TARN_DECLARE_OPERATION_ARCHIVE(TarnDatabaseWriter)
TARN_DECLARE_OPERATION_ARCHIVE(TarnDefectSizeMeasure)
TARN_DECLARE_OPERATION_ARCHIVE(TarnDetectionJoiner)
TARN_DECLARE_OPERATION_ARCHIVE(TarnEdgeDetector)
TARN_DECLARE_OPERATION_ARCHIVE(TarnImageOverlapper)
TARN_DECLARE_OPERATION_ARCHIVE(TarnObservationPacker)
TARN_DECLARE_OPERATION_ARCHIVE(TarnObservationUnpacker)
TARN_DECLARE_OPERATION_ARCHIVE(TarnProductClassifier)
TARN_DECLARE_OPERATION_ARCHIVE(TarnRollChanger)
TARN_DECLARE_OPERATION_ARCHIVE(TarnSheetDetector)
TARN_DECLARE_OPERATION_ARCHIVE(TarnTextFileWriter)
TARN_DECLARE_OPERATION_ARCHIVE(TarnThresholdingDetector)
TARN_DECLARE_OPERATION_ARCHIVE(TarnWebObservationCombiner)
TARN_DECLARE_OPERATION_ARCHIVE(TarnSheetObservationCombiner)
TARN_DECLARE_OPERATION_ARCHIVE(TarnDefectClassifier)
TARN_DECLARE_OPERATION_ARCHIVE(TarnDefectDensityMeasure)
TARN_DECLARE_OPERATION_ARCHIVE(TarnRepetitionCounter)
TARN_DECLARE_OPERATION_ARCHIVE(TarnLaneMarker)
TARN_DECLARE_OPERATION_ARCHIVE(TarnObservationIndexer)

// Three version words, the property list and the camera driver.
TARN_DECLARE_OPERATION_ARCHIVE(TarnImageSource)

#endif // TARNOPERATIONARCHIVE_H
