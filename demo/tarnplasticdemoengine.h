/*
 * TarnPlasticDemoEngine ("TarnPlasticDemoEngine"): the simulator of a back-lit plastic
 * film line. The film (a tiled picture) is darker than the light behind it and wanders
 * up to 300 pixels from each side; its defects come from the plastic defect pictures.
 * The engine presets the edge tracking, the thresholds (0.9 and 5.0), the camera and a
 * defect classifier with four classes (presetClassifier()): "Lump" (contrast of 50 %
 * and more, 5 mm and more, output 0 "Red light"), "Burnt" (as dark, smaller, output 1
 * "Yellow light"), "Wrinkle" (fainter, 10 mm and more) and "Gel" (fainter, smaller).
 *
 * Constructors: the default one applies every preset on top of TarnEmulatorEngine's;
 * the archive one none (the archive brings the values). Threads: as TarnQualonEngine.
 */
#ifndef TARNPLASTICDEMOENGINE_H
#define TARNPLASTICDEMOENGINE_H

#include "demo/tarnemulatorengine.h"
#include "core/classification/tarnruleclassifier.h"

class TarnPlasticDemoEngine : public TarnEmulatorEngine
{
    Q_OBJECT

public:
    TarnPlasticDemoEngine();
    explicit TarnPlasticDemoEngine(JivSerialization::Void tag);
    ~TarnPlasticDemoEngine() override;

    const JivMetaObject* jivMetaObject() const override;

    // The preset defect classifier (class names translated when it is made).
    static TarnRuleClassifier presetClassifier();
};

#endif // TARNPLASTICDEMOENGINE_H
