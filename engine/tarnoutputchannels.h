/*
 * TarnOutputChannels: how the engine sees the digital outputs of the framework's output
 * operation (its properties pulseWidths, channelStates and channelConfigs).
 *
 *   states(pulseWidths, channelStates)   one int per channel, for clients: 2 when the
 *                                        channel has a pulse width of 0 (it stays on until
 *                                        acknowledged), else 0; plus 1 when it is on. As
 *                                        many entries as the shorter list has.
 *   outputInfos(channelConfigs)          a TarnOutputInfo per channel map: name from
 *                                        "channelName" (the default "Undefined" when
 *                                        absent), duration from "pulseWidth" (100)
 *   applyOutputInfos(configs, infos)     the configs with "channelName" and "pulseWidth"
 *                                        of the first min(n, m) channels taken from the
 *                                        infos; other keys and further channels stay; an
 *                                        item that is no TarnOutputInfo counts as a
 *                                        default one
 *
 * Pure functions of their arguments; callable from any thread.
 */
#ifndef TARNOUTPUTCHANNELS_H
#define TARNOUTPUTCHANNELS_H

#include "engine/tarnqualonglobal.h"

#include <QVariantList>

namespace TarnOutputChannels {

TARNQUALON_EXPORT QVariantList states(const QVariantList& pulseWidths, const QVariantList& channelStates);
TARNQUALON_EXPORT QVariantList outputInfos(const QVariantList& channelConfigs);
TARNQUALON_EXPORT QVariantList applyOutputInfos(QVariantList channelConfigs, const QVariantList& infos);

} // namespace TarnOutputChannels

#endif // TARNOUTPUTCHANNELS_H
