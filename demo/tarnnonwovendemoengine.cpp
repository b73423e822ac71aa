/*
 * Presets the simulator for a web that shows dark against white light and does not fill the
 * camera's width. Engine setters come first, then the edge detector, then the camera, all on
 * operations the base constructors have built.
 */
#include "demo/tarnnonwovendemoengine.h"

#include "demo/tarndemopresets.h"

#include <QColor>

using TarnDemo::setCameraSetting;
using TarnDemo::setChildProperty;

TarnNonWovenDemoEngine::TarnNonWovenDemoEngine()
{
    setProductBrightness(Tarn::DarkerThanBackground);
    setPixelSize(QSizeF(0.4, 0.4));
    setEdgeSafetyMargin(5);
    setLowThreshold(0.4);
    setHighThreshold(0.8);
    setChildProperty(this, "edgeDetector", "windowWidth", 30);
    setCameraSetting(this, "driver.maxResolution", QSize(2048, 1024));
    setCameraSetting(this, "driver.frameSize", QSize(2048, 512));
    setCameraSetting(this, "driver.textureGeneratorName", QStringLiteral("JivNonWovenGenerator"));
    // A setting of the generator named just above, as is the quality below; a different generator
    // needs its own settings here.
    setCameraSetting(this, "driver.textureGenerator.bondingPatternSize", 6);
    setCameraSetting(this, "driver.textureGenerator.productQuality", QStringLiteral("MediumQuality"));
    // White background and border go with DarkerThanBackground above.
    setCameraSetting(this, "driver.backgroundColor", QColor(255, 255, 255, 255));
    setCameraSetting(this, "driver.borderColor", QColor(255, 255, 255, 255));
    setCameraSetting(this, "driver.defectImagePattern", QStringLiteral(":/nonwoven/defects/*.png"));
    setCameraSetting(this, "driver.defectProbability", 0.001);
    setCameraSetting(this, "driver.frameBufferCount", 10);
    // With both edges at their limits, 2048 - 400 - 400 = 1248 pixels of web remain, or 499.2 at
    // the pixel size of 0.4.
    setCameraSetting(this, "driver.leftEdgeLimit", 400);
    setCameraSetting(this, "driver.rightEdgeLimit", 400);
    setCameraSetting(this, "driver.edgeElasticity", 0.01);
}

TarnNonWovenDemoEngine::TarnNonWovenDemoEngine(JivSerialization::Void tag) : TarnEmulatorEngine(tag) {}

TarnNonWovenDemoEngine::~TarnNonWovenDemoEngine() = default;

const JivMetaObject* TarnNonWovenDemoEngine::jivMetaObject() const
{
    // Built on the first call and shared by all instances, so the returned pointer outlives the
    // engine.
    static const JivMetaObject meta{"TarnNonWovenDemoEngine", 0, true};
    return &meta;
}
