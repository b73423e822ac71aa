/*
 * TarnGypsumDemoEngine ("TarnGypsumDemoEngine"): the simulator of a paper-covered
 * gypsum board line in low-angle frontal light. The board (a tiled picture) is brighter
 * than the black background and fills the camera's width; its defects come from the
 * gypsum defect pictures. The engine presets the thresholds (0.4 and 0.8), a local
 * mean over 256 x 256 pixels and the camera; it installs no classifier.
 *
 * Constructors: the default one applies every preset on top of TarnEmulatorEngine's;
 * the archive one none. Threads: as TarnQualonEngine.
 */
#ifndef TARNGYPSUMDEMOENGINE_H
#define TARNGYPSUMDEMOENGINE_H

#include "demo/tarnemulatorengine.h"

class TarnGypsumDemoEngine : public TarnEmulatorEngine
{
    Q_OBJECT

public:
    TarnGypsumDemoEngine();
    explicit TarnGypsumDemoEngine(JivSerialization::Void tag);
    ~TarnGypsumDemoEngine() override;

    const JivMetaObject* jivMetaObject() const override;
};

#endif // TARNGYPSUMDEMOENGINE_H
