// A shared library that is not a plug-in: it registers a class but exports no entry points.

#include "platform/core/registry/jivclassinforegisterer.h"

namespace {
const JivClassInfoRegisterer info("JivTestNoEntry", "JivTestNoEntryClass", "QObject", 0);
}
