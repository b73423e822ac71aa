/*
 * Anchors this class's vtable here through its out-of-line destructor.
 */
#include "platform/core/jivsharedobject.h"

JivSharedObject::~JivSharedObject() = default;
