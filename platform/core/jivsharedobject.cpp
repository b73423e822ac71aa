#include "jivsharedobject.h"

JivSharedObject::~JivSharedObject() = default;
