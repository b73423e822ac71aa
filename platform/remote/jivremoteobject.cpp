/*
 * Emits the class's virtual destructor here, out of line, rather than in each including file.
 */
#include "platform/remote/jivremoteobject.h"

JivRemoteObject::~JivRemoteObject() = default;
