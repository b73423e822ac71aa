#include "jivsharedd.h"

JivSharedD::~JivSharedD() = default;
