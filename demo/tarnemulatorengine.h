/*
 * TarnEmulatorEngine: the inspection engine set up as a simulator. The camera is the
 * framework's emulated line-scan camera ("JivLineScanEmulator"), the digital outputs go
 * to its emulated input/output driver ("JivEmulatorIoDriver", unit 0, six output
 * channels: "Red light" held until acknowledged, "Yellow light" pulsed for a second,
 * four unnamed ones of 100 ms), and nothing is stored (no result writer).
 *
 * It adds no behaviour: the default constructor builds the whole inspection graph and
 * then only sets properties; the archive constructor sets nothing (an archive fills the
 * engine). It is the common base of the material demonstration engines and is not
 * registered by name, so it reports the inspection engine's framework class name.
 *
 * Life cycle and threads: as TarnQualonEngine; constructed stopped, started by the host.
 */
#ifndef TARNEMULATORENGINE_H
#define TARNEMULATORENGINE_H

#include "engine/tarnqualonengine.h"

#include <QVariantList>

class TarnEmulatorEngine : public TarnQualonEngine
{
    Q_OBJECT

public:
    TarnEmulatorEngine();
    explicit TarnEmulatorEngine(JivSerialization::Void tag);
    ~TarnEmulatorEngine() override;

    // The channel configuration of the emulated outputs (translated names).
    static QVariantList outputChannelConfigs();
};

#endif // TARNEMULATORENGINE_H
