/*
 * Switches outputs on for timed pulses and off again when their time is up. Each channel has a
 * state and an end time, both under one mutex; pulse() sets them, and updateChannels(), run by the
 * timer and by process(), ends what is due. Methods ending in "Locked" expect the caller to hold
 * that mutex, which is not recursive, so they must not lock it themselves.
 */
#include "platform/plugins/jivops/jiviooutputoperation.h"

#include "platform/core/jivclock.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/core/jivmatrix.h"

#include <QVariantMap>

JivIoOutputOperation::JivIoOutputOperation()
{
    addSocket(new JivInputSocket(QStringLiteral("channel")));
    startTimer(10);
}

JivIoOutputOperation::~JivIoOutputOperation() = default;

const JivMetaObject* JivIoOutputOperation::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivIoOutputOperation", 0, true};
    return &meta;
}

QVariantList JivIoOutputOperation::channelConfigs() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _configs;
}

void JivIoOutputOperation::setChannelConfigs(const QVariantList& configs)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _configs = configs;
    // Resizing keeps the state and any running pulse of channels whose index remains; added
    // channels start off with no pulse.
    _states.resize(std::size_t(configs.size()), false);
    _offAt.resize(std::size_t(configs.size()), 0);
}

int JivIoOutputOperation::channelCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return int(_configs.size());
}

QVariantList JivIoOutputOperation::channelStates() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    QVariantList list;
    for (bool on : _states)
        list.append(on);
    return list;
}

int JivIoOutputOperation::pulseWidthLocked(int channel) const
{
    const QVariantMap config = _configs.value(channel).toMap();
    return config.contains(QStringLiteral("pulseWidth")) ? config.value(QStringLiteral("pulseWidth")).toInt() : 100;
}

QVariantList JivIoOutputOperation::pulseWidths() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    QVariantList list;
    for (int c = 0; c < int(_configs.size()); ++c)
        list.append(pulseWidthLocked(c));
    return list;
}

void JivIoOutputOperation::switchLocked(int channel, bool on)
{
    // The requested state is recorded even without a driver, and the result of setOutput() is not
    // looked at, so channelStates() reports what was asked for.
    _states[std::size_t(channel)] = on;
    if (JivIoDriver* d = driver())
        d->setOutput(channel, on);
}

void JivIoOutputOperation::pulse(int channel)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (channel < 0 || channel >= int(_states.size()))
        return;
    const int width = pulseWidthLocked(channel);
    switchLocked(channel, true);
    // The width is widened to 64 bits before the conversion to nanoseconds, as 3000 ms would
    // already overflow an int. Overwriting the end time is what restarts a pulse: at width 100,
    // pulses at 0 and 60 ms end at 160 ms.
    _offAt[std::size_t(channel)] = width > 0 ? Jiv::monotonicNanoseconds() + qint64(width) * 1000000 : 0;
}

void JivIoOutputOperation::setChannelState(int channel, bool on)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (channel < 0 || channel >= int(_states.size()))
        return;
    switchLocked(channel, on);
    // Cancels a running pulse; otherwise its end would later switch off a channel that was set on
    // by hand.
    _offAt[std::size_t(channel)] = 0;
}

void JivIoOutputOperation::updateChannels()
{
    std::lock_guard<std::mutex> lock(_mutex);
    const qint64 now = Jiv::monotonicNanoseconds();
    for (std::size_t c = 0; c < _offAt.size(); ++c) {
        // Zero marks a channel without a pulse and must be tested first, since any later time
        // would count as past it. A pulse can outlast its width until the next timer tick or
        // object.
        if (_offAt[c] != 0 && now >= _offAt[c]) {
            _offAt[c] = 0;
            switchLocked(int(c), false);
        }
    }
}

void JivIoOutputOperation::timerEvent(QTimerEvent*)
{
    updateChannels();
}

void JivIoOutputOperation::process()
{
    // Ends finished pulses first, so a channel that is due goes off and on again for this object
    // instead of just staying on.
    updateChannels();
    const JivVariant value = readInput(0);
    if (value.type() == JivVariant::Int) {
        pulse(value.value<int>());
    } else if (value.type() == JivVariant::IntMatrix) {
        const JivMatrix<int> channels = value.value<JivMatrix<int>>();
        // Each entry is a pulse of its own: a channel named twice only restarts its width, and an
        // empty matrix switches nothing.
        for (int r = 0; r < channels.rows(); ++r)
            for (int c = 0; c < channels.columns(); ++c)
                pulse(channels(r, c));
    } else {
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
    }
}
