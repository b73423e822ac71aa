/*
 * TarnNonWovenDemoEngine ("TarnNonWovenDemoEngine"): the simulator of a back-lit
 * non-woven web. The web (a generated texture of medium quality with a bonding pattern
 * of 6 pixels) is darker than the light behind it and wanders up to 400 pixels from
 * each side; its defects come from the non-woven defect pictures. The engine presets
 * the edge search window, the thresholds (0.4 and 0.8) and the camera; it installs no
 * classifier.
 *
 * Constructors: the default one applies every preset on top of TarnEmulatorEngine's;
 * the archive one none. Threads: as TarnQualonEngine.
 */
#ifndef TARNNONWOVENDEMOENGINE_H
#define TARNNONWOVENDEMOENGINE_H

#include "demo/tarnemulatorengine.h"

class TarnNonWovenDemoEngine : public TarnEmulatorEngine
{
    Q_OBJECT

public:
    TarnNonWovenDemoEngine();
    explicit TarnNonWovenDemoEngine(JivSerialization::Void tag);
    ~TarnNonWovenDemoEngine() override;

    const JivMetaObject* jivMetaObject() const override;
};

#endif // TARNNONWOVENDEMOENGINE_H
