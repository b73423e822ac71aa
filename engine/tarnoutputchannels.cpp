/*
 * Translates between the output operation's lists, in which position means channel, and the forms
 * the engine offers. outputInfos() reads names and durations out of the channel maps, and
 * applyOutputInfos() writes them back under the same two keys; states() folds two lists into one
 * number per channel.
 */
#include "engine/tarnoutputchannels.h"

#include "core/classification/tarnoutputinfo.h"

#include <QVariantMap>

namespace {
const QString nameKey = QStringLiteral("channelName");
const QString pulseWidthKey = QStringLiteral("pulseWidth");
} // namespace

namespace TarnOutputChannels {

QVariantList states(const QVariantList& pulseWidths, const QVariantList& channelStates)
{
    QVariantList list;
    const qsizetype count = qMin(pulseWidths.size(), channelStates.size());
    // Pulse widths (0, 100) with states (on, off) give 2 + 1 = 3 and 0 + 0 = 0.
    for (qsizetype c = 0; c < count; ++c)
        list.append((pulseWidths.at(c).toInt() == 0 ? 2 : 0) + (channelStates.at(c).toBool() ? 1 : 0));
    return list;
}

QVariantList outputInfos(const QVariantList& channelConfigs)
{
    QVariantList list;
    for (const QVariant& item : channelConfigs) {
        const QVariantMap config = item.toMap();
        TarnOutputInfo info;
        if (config.contains(nameKey))
            info.setName(config.value(nameKey).toString());
        // 100 stands in only for an absent key; a value that is present but no number converts to
        // 0.
        info.setDuration(config.contains(pulseWidthKey) ? config.value(pulseWidthKey).toInt() : 100);
        list.append(QVariant::fromValue(info));
    }
    return list;
}

// Takes the configs by value, so the caller's list is unchanged and the result must be written
// back.
QVariantList applyOutputInfos(QVariantList channelConfigs, const QVariantList& infos)
{
    const qsizetype count = qMin(channelConfigs.size(), infos.size());
    for (qsizetype c = 0; c < count; ++c) {
        const QVariant& item = infos.at(c);
        const TarnOutputInfo info = item.metaType() == QMetaType::fromType<TarnOutputInfo>() ? item.value<TarnOutputInfo>()
                                                                                    : TarnOutputInfo();
        QVariantMap config = channelConfigs.at(c).toMap();
        config.insert(pulseWidthKey, info.duration());
        config.insert(nameKey, info.name());
        channelConfigs[c] = config;
    }
    return channelConfigs;
}

} // namespace TarnOutputChannels
