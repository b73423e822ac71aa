/*
 * Points the inspection engine at emulated camera and output hardware. The base constructor has
 * built the operations by the time the default constructor runs, so dotted property names can
 * reach them, and the output operation receives the list built by outputChannelConfigs().
 */
#include "demo/tarnemulatorengine.h"

#include <QVariantMap>

TarnEmulatorEngine::TarnEmulatorEngine()
{
    // The default report-file writer goes: a simulator stores nothing.
    setDatabaseUri(QString());
    // Naming JivOperationCompound selects its own setProperty(), whatever a class between it and
    // this one declares under that name.
    JivOperationCompound::setProperty("imageSource.driverName", QStringLiteral("JivLineScanEmulator"));
    JivOperationCompound::setProperty("imageSource.cameraId", QStringLiteral("LineScanEmulator"));
    JivOperationCompound::setProperty("ioOutputOperation.ioDriver", QStringLiteral("JivEmulatorIoDriver"));
    JivOperationCompound::setProperty("ioOutputOperation.ioUnit", 0);
    JivOperationCompound::setProperty("ioOutputOperation.channelConfigs", outputChannelConfigs());
}

TarnEmulatorEngine::TarnEmulatorEngine(JivSerialization::Void tag) : TarnQualonEngine(tag) {}

TarnEmulatorEngine::~TarnEmulatorEngine() = default;

QVariantList TarnEmulatorEngine::outputChannelConfigs()
{
    // One map filled channel by channel and appended after each: channels 3 to 5 keep
    // what channel 2 set.
    QVariantList configs;
    QVariantMap config;
    config.insert(QStringLiteral("channelMode"), QStringLiteral("Output"));
    for (int channel = 0; channel < 6; ++channel) {
        // insert() replaces the value of an existing key, so the number changes on each pass while
        // untouched keys carry over: channel 4 gets an empty name and a pulse width of 100.
        config.insert(QStringLiteral("channel"), channel);
        if (channel == 0) {
            config.insert(QStringLiteral("channelName"), tr("Red light"));
            config.insert(QStringLiteral("pulseWidth"), 0);
        } else if (channel == 1) {
            config.insert(QStringLiteral("channelName"), tr("Yellow light"));
            config.insert(QStringLiteral("pulseWidth"), 1000);
        } else if (channel == 2) {
            config.insert(QStringLiteral("channelName"), QString());
            config.insert(QStringLiteral("pulseWidth"), 100);
        }
        // The list stores a copy, so later passes do not alter the entries already added.
        configs.append(config);
    }
    return configs;
}
