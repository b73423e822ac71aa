/*
 * Anchors the vtable here through the out-of-line virtual destructor.
 */
#include "platform/core/jivsharedd.h"

JivSharedD::~JivSharedD() = default;
