// What the engine of the application's tests reports: the harness engine with these
// presets, in the test's process and in the test engine server (guitestserver.cpp).
#ifndef GUITESTPRESETS_H
#define GUITESTPRESETS_H

#include "tests/support/tarngui/harnessengine.h"

inline HarnessEngine::Presets applicationTestPresets()
{
    HarnessEngine::Presets presets;
    presets.version = QStringLiteral("9.8.7");
    presets.pixelSize = QSizeF(0.5, 0.25);
    presets.outputStates = {0, 0, 0};
    return presets;
}

#endif // GUITESTPRESETS_H
