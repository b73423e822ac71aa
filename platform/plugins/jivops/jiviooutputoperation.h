/*
 * JivIoOutputOperation ("JivIoOutputOperation"): switches digital outputs for the
 * objects that arrive on its input "channel".
 *
 * Input "channel": an int matrix of channel numbers, or an int (-1 and other negative
 * numbers mean none). Each channel named is switched on for its pulse width, in
 * milliseconds of the layer clock (Jiv::monotonicNanoseconds, so tests drive it); a width
 * of 0 keeps it on until setChannelState(channel, false). A pulse that arrives while the
 * channel is on starts its width again. Channels without configuration are ignored.
 *
 * Properties (besides ioDriver and ioUnit, JivIoOperation): channelConfigs (a list of maps with at
 * least "channelName" and "pulseWidth"; every other key is kept as given, because
 * callers write the whole list back), and the read-only channelCount (the number of
 * configured channels), channelStates (bools) and pulseWidths (ints, 100 where a map
 * has no "pulseWidth"), in channel order.
 *
 * Ends of pulses are found by updateChannels(), which process() and a 10 ms timer of the
 * owner thread call.
 *
 * Thread safety: the channel state is locked; setChannelState() may be called from any
 * thread (the engine calls it directly from its callers' threads).
 */
#ifndef JIVIOOUTPUTOPERATION_H
#define JIVIOOUTPUTOPERATION_H

#include "platform/plugins/jivops/jiviooperation.h"
#include <QVariantList>
#include <mutex>
#include <vector>

class JivIoOutputOperation : public JivIoOperation
{
    Q_OBJECT
    Q_PROPERTY(QVariantList channelConfigs READ channelConfigs WRITE setChannelConfigs)
    Q_PROPERTY(int channelCount READ channelCount STORED false)
    Q_PROPERTY(QVariantList channelStates READ channelStates STORED false)
    Q_PROPERTY(QVariantList pulseWidths READ pulseWidths STORED false)

public:
    JivIoOutputOperation();
    ~JivIoOutputOperation() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    QVariantList channelConfigs() const;
    void setChannelConfigs(const QVariantList& configs);
    int channelCount() const;
    QVariantList channelStates() const;
    QVariantList pulseWidths() const;

    Q_INVOKABLE void setChannelState(int channel, bool on);
    // Switches off the channels whose pulse has ended.
    void updateChannels();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void pulse(int channel);
    void switchLocked(int channel, bool on);
    int pulseWidthLocked(int channel) const;

    mutable std::mutex _mutex;
    QVariantList _configs;
    std::vector<bool> _states;
    std::vector<qint64> _offAt; // monotonic ns; 0 = no pulse running
};

#endif // JIVIOOUTPUTOPERATION_H
