/*
 * Presets the simulator for a bright board on black. The emulator base has already built the
 * operations and chosen the camera driver, so the presets here can address both by name, and one
 * that is refused ends construction with an exception.
 */
#include "demo/tarngypsumdemoengine.h"

#include "demo/tarndemopresets.h"

#include <QColor>

using TarnDemo::setCameraSetting;
using TarnDemo::setChildProperty;

TarnGypsumDemoEngine::TarnGypsumDemoEngine()
{
    setProductBrightness(Tarn::BrighterThanBackground);
    setPixelSize(QSizeF(0.4, 0.4));
    setEdgeSafetyMargin(5);
    setLowThreshold(0.4);
    setHighThreshold(0.8);
    setChildProperty(this, "thresholdingDetector", "windowSize", QSize(256, 256));
    setCameraSetting(this, "driver.maxResolution", QSize(2048, 1024));
    // At the pixel size of 0.4 set above, a frame spans 2048 x 0.4 = 819.2 across and 512 x 0.4 =
    // 204.8 along.
    setCameraSetting(this, "driver.frameSize", QSize(2048, 512));
    setCameraSetting(this, "driver.textureGeneratorName", QStringLiteral("JivTiledImageGenerator"));
    setCameraSetting(this, "driver.textureGenerator.tileFileName", QStringLiteral(":/gypsum/background.jpg"));
    // Black has to agree with BrighterThanBackground above; change the two together.
    setCameraSetting(this, "driver.backgroundColor", QColor(0, 0, 0, 255));
    setCameraSetting(this, "driver.borderColor", QColor(0, 0, 0, 255));
    setCameraSetting(this, "driver.defectImagePattern", QStringLiteral(":/gypsum/defects/*.png"));
    setCameraSetting(this, "driver.defectProbability", 0.005);
    setCameraSetting(this, "driver.frameBufferCount", 10);
}

TarnGypsumDemoEngine::TarnGypsumDemoEngine(JivSerialization::Void tag) : TarnEmulatorEngine(tag) {}

TarnGypsumDemoEngine::~TarnGypsumDemoEngine() = default;

const JivMetaObject* TarnGypsumDemoEngine::jivMetaObject() const
{
    static const JivMetaObject meta{"TarnGypsumDemoEngine", 0, true};
    return &meta;
}
