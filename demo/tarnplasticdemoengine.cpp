/*
 * Presets the simulator for a film darker than its background and gives it a classifier that sorts
 * defects by contrast and diameter. The constructor sets the engine, the edge detector and the
 * camera in turn, then installs the result of presetClassifier(). That function needs no engine:
 * it fills the class list first and then adds rules that refer to the classes by index.
 */
#include "demo/tarnplasticdemoengine.h"

#include "platform/core/jivmatrix.h"
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnclassinfo.h"
#include "demo/tarndemopresets.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"

#include <QColor>
#include <limits>

using TarnDemo::setCameraSetting;
using TarnDemo::setChildProperty;

TarnPlasticDemoEngine::TarnPlasticDemoEngine()
{
    setProductBrightness(Tarn::DarkerThanBackground);
    setPixelSize(QSizeF(0.4, 0.4));
    setEdgeSafetyMargin(5);
    setLowThreshold(0.9);
    setHighThreshold(5.0);
    setMaximumSpeed(3.3333);
    setChildProperty(this, "edgeDetector", "windowWidth", 30);
    setChildProperty(this, "edgeDetector", "leftEnabled", true);
    setChildProperty(this, "edgeDetector", "rightEnabled", true);
    // After the engine setter above: the edge detector ends with margins of 10.
    setChildProperty(this, "edgeDetector", "leftSafetyMargin", 10);
    setChildProperty(this, "edgeDetector", "rightSafetyMargin", 10);
    setChildProperty(this, "edgeDetector", "threshold", 0);
    setCameraSetting(this, "driver.maxResolution", QSize(2048, 1024));
    setCameraSetting(this, "driver.frameSize", QSize(2048, 512));
    setCameraSetting(this, "driver.textureGeneratorName", QStringLiteral("JivTiledImageGenerator"));
    setCameraSetting(this, "driver.textureGenerator.tileFileName", QStringLiteral(":/plastic/background.jpg"));
    // White background and border match DarkerThanBackground above; the detection presets and the
    // picture have to change together.
    setCameraSetting(this, "driver.backgroundColor", QColor(255, 255, 255, 255));
    setCameraSetting(this, "driver.borderColor", QColor(255, 255, 255, 255));
    setCameraSetting(this, "driver.defectImagePattern", QStringLiteral(":/plastic/defects/*.png"));
    setCameraSetting(this, "driver.defectProbability", 0.00005);
    setCameraSetting(this, "driver.frameBufferCount", 10);
    // With both edges at their limits, 2048 - 300 - 300 = 1448 pixels of film remain, or 579.2 at
    // the pixel size of 0.4.
    setCameraSetting(this, "driver.leftEdgeLimit", 300);
    setCameraSetting(this, "driver.rightEdgeLimit", 300);
    setCameraSetting(this, "driver.edgeElasticity", 0.01);
    setCameraSetting(this, "driver.inputPulseFrequency", 2000);
    setCameraSetting(this, "driver.baseExposureTime", 100);
    setChildProperty(this, "detectionJoiner", "delay", 1000);
    setDefectRuleClassifier(presetClassifier());
}

TarnPlasticDemoEngine::TarnPlasticDemoEngine(JivSerialization::Void tag) : TarnEmulatorEngine(tag) {}

TarnPlasticDemoEngine::~TarnPlasticDemoEngine() = default;

const JivMetaObject* TarnPlasticDemoEngine::jivMetaObject() const
{
    static const JivMetaObject meta{"TarnPlasticDemoEngine", 0, true};
    return &meta;
}

TarnRuleClassifier TarnPlasticDemoEngine::presetClassifier()
{
    // One description filled class by class and appended after each: "Gel" sets no
    // channels and keeps the empty ones of "Wrinkle". The storage level stays the
    // default (2, numbers and image).
    QList<TarnClassInfo> classes;
    TarnClassInfo info;
    info.setName(tr("Lump"));
    info.setColor(Qt::red);
    // A matrix of one element that holds the channel number, here 0; the size 1 x 1 is not part of
    // the number.
    info.setOutputChannels(JivMatrix<int>(1, 1, {0}));
    info.setClassId(0);
    info.setPriority(0);
    classes.append(info);
    info.setName(tr("Burnt"));
    info.setColor(Qt::black);
    info.setOutputChannels(JivMatrix<int>(1, 1, {1}));
    info.setClassId(1);
    info.setPriority(1);
    classes.append(info);
    info.setName(tr("Wrinkle"));
    info.setColor(QColor(120, 60, 40));
    // Clears channel 1 left in the shared description by "Burnt"; without this line both "Wrinkle"
    // and "Gel" would carry it.
    info.setOutputChannels(JivMatrix<int>());
    info.setClassId(2);
    info.setPriority(2);
    classes.append(info);
    info.setName(tr("Gel"));
    info.setColor(Qt::yellow);
    // The ids 0 to 3 equal the positions in the list, and the rules below use the same numbers.
    // Keep all three in step when adding or moving a class.
    info.setClassId(3);
    info.setPriority(3);
    classes.append(info);

    TarnRuleClassifier classifier;
    classifier.setClassInfos(classes);
    // Serves as the upper limit of ranges that are open at the top.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    struct Rule
    {
        int classIndex;
        double contrastLow, contrastHigh, diameterLow, diameterHigh;
    };
    // Contrast splits at 50, and the diameter then splits at 5 for the strong defects and at 10
    // for the faint ones. A defect of contrast 60 and diameter 7 matches only the first rule
    // (Lump), while contrast 30 with the same diameter matches only the last (Gel). Neighbouring
    // ranges share their limit, so move both sides of a split together.
    const Rule rules[] = {
        {0, 50, infinity, 5, infinity},
        {1, 50, infinity, 0, 5},
        {2, 0, 50, 10, infinity},
        {3, 0, 50, 0, 10},
    };
    for (const Rule& r : rules) {
        // An or-test with a single member gives that member's result; a further range added to it
        // would widen the rule.
        auto* contrast = new TarnOrTest;
        contrast->addTest(new TarnRangeTest(Tarn::DefectContrastRole, r.contrastLow, r.contrastHigh));
        auto* diameter = new TarnOrTest;
        diameter->addTest(new TarnRangeTest(Tarn::DefectDiameterRole, r.diameterLow, r.diameterHigh));
        // Contrast and diameter must both lie in range for the rule to match.
        auto* both = new TarnAndTest;
        both->addTest(contrast);
        both->addTest(diameter);
        // The inner tests have gone to the and-test, which now goes to the classifier; this
        // function keeps none of the pointers and deletes none.
        classifier.addRule(both, r.classIndex);
    }
    return classifier;
}
