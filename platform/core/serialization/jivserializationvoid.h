/*
 * JivSerialization::Void: the tag of creation without an archive.
 *
 * It names the default-construction factory map (JivSerializationFactory::map<Void>())
 * and, as a constructor argument, the constructor that makes an empty object for an
 * archive reader to fill (an engine or compound without its default children).
 */
#ifndef JIVSERIALIZATIONVOID_H
#define JIVSERIALIZATIONVOID_H

namespace JivSerialization {

struct Void
{
};

// The instance passed where a Void argument is needed.
inline constexpr Void voidInstance{};

} // namespace JivSerialization

#endif // JIVSERIALIZATIONVOID_H
