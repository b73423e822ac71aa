/*
 * Where archive failures are reported: the source names and lines that
 * JivSerializationException carries. They are part of the behaviour (callers and tests
 * compare them), so they are constants here rather than __LINE__ of whatever file happens
 * to throw.
 */
#ifndef JIVSERIALIZATIONLOCATION_H
#define JIVSERIALIZATIONLOCATION_H

namespace JivSerializationLocation {

inline constexpr const char* inputArchive = "JivInputArchive";
inline constexpr const char* outputArchive = "JivOutputArchive";
inline constexpr const char* genericInputArchive = "JivGenericInputArchive";
inline constexpr const char* matrixSerialization = "JivMatrixSerialization";

// JivInputArchive
inline constexpr int pointerId = 210;        // code 1: tracked pointer number out of range
inline constexpr int objectId = 232;         // code 1: tracked object number out of range
inline constexpr int noFactory = 298;        // code 2: no creator for the class name
inline constexpr int classVersion = 313;     // code 4: version byte above the class version
inline constexpr int marker = 343;           // code 4: bad version byte or marker
// JivOutputArchive
inline constexpr int noSerializer = 235;     // code 3: no output serializer for the class name
// JivMatrixSerialization
inline constexpr int negativeMatrixCount = 38;
// JivGenericInputArchive (primitives)
inline constexpr int pastEnd = 101;          // code 1: fewer bytes left than a read needs
inline constexpr int count = 102;            // code 1: a length that cannot fit the bytes left
inline constexpr int stringKind = 103;       // code 1: a QString where a C string is expected
inline constexpr int nesting = 104;          // code 1: objects nested beyond the limit

} // namespace JivSerializationLocation

#endif // JIVSERIALIZATIONLOCATION_H
