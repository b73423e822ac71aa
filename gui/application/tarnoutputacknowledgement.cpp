/*
 * Keeps the output states an engine last reported and the time each channel was acknowledged, to
 * tell whether a defect still waits. reset() starts the lists for an engine, update() replaces the
 * states with each report, acknowledge() switches channels off and stamps them, and state()
 * compares those stamps with a defect's time.
 */
#include "gui/application/tarnoutputacknowledgement.h"

#include "gui/application/tarnengineinterface.h"
#include "gui/models/tarnidcolumn.h"
#include "core/observation/tarnimageobservation.h"

TarnOutputAcknowledgement::TarnOutputAcknowledgement(QObject* parent) : QObject(parent) {}

void TarnOutputAcknowledgement::reset(int channels)
{
    _states = QList<int>(channels, 0);
    // Default-constructed times are invalid, which state() reads as never acknowledged.
    _acknowledgementTimes = QList<QDateTime>(channels);
    // A latched output of the previous engine is not this engine's; its first status
    // update says what waits, and announces it even when nothing does.
    _needsAcknowledgement = false;
    _signalsPending = true;
}

void TarnOutputAcknowledgement::update(const QVariantList& states)
{
    QList<int> converted;
    converted.reserve(states.size());
    bool waiting = false;
    for (const QVariant& state : states) {
        converted.append(state.toInt());
        // Only 3 counts as waiting: a report of 0, 2, 3 waits, one of 0, 2 does not.
        waiting = waiting || converted.last() == 3;
    }
    // Both are stored before either is announced: a receiver of statesChanged() that reads
    // needsAcknowledgement() must see the update it is told of.
    const bool statesDiffer = converted != _states || _signalsPending;
    const bool waitingDiffers = waiting != _needsAcknowledgement || _signalsPending;
    _signalsPending = false;
    _states = converted;
    _needsAcknowledgement = waiting;
    if (statesDiffer)
        emit statesChanged();
    if (waitingDiffers)
        emit acknowledgementStateChanged();
}

void TarnOutputAcknowledgement::acknowledge(QObject* engine, const QDateTime& now)
{
    if (!engine || _states.isEmpty())
        return;
    for (int channel = 0; channel < _states.size(); ++channel) {
        // The bit is set in both 2 and 3, so a channel already acknowledged is switched off again
        // and gets the newer time.
        if (!(_states.at(channel) & 2))
            continue;
        QMetaObject::invokeMethod(engine, TarnEngine::Slots::setDigitalOutputState.name, Qt::QueuedConnection,
                                  Q_ARG(int, channel), Q_ARG(bool, false));
        _states[channel] = 2;
        // Status updates may report more channels than the connection began with.
        while (_acknowledgementTimes.size() <= channel)
            _acknowledgementTimes.append(QDateTime());
        _acknowledgementTimes[channel] = now;
        // The state was changed here, so a report of 2 would look like no change; the flag makes
        // the next update() emit both signals regardless.
        _signalsPending = true;
        emit acknowledgementStateChanged();
    }
}

QDateTime TarnOutputAcknowledgement::acknowledgementTime(int channel) const
{
    if (channel < 0 || channel >= _acknowledgementTimes.size())
        return QDateTime();
    return _acknowledgementTimes.at(channel);
}

Tarn::AcknowledgementState TarnOutputAcknowledgement::state(TarnDefectIterator it) const
{
    const TarnImageObservation* defect = it.operator->();
    if (!defect)
        return Tarn::AcknowledgementNotRequired;
    Tarn::AcknowledgementState result = Tarn::AcknowledgementNotRequired;
    const QDateTime defectTime = defect->time().toUTC();
    for (const int channel : TarnGui::idColumn(defect->data(Tarn::OutputChannelRole))) {
        if (channel < 0 || channel >= _states.size())
            continue;
        const int state = _states.at(channel);
        if (state == 0 || state == 1)
            continue;
        const QDateTime acknowledged = acknowledgementTime(channel);
        // With an acknowledgement at 10:00, a defect of 09:58 is covered and one of 10:05 is not.
        // One uncovered channel decides for the whole defect.
        if (!acknowledged.isValid() || acknowledged < defectTime)
            return Tarn::NotAcknowledged;
        result = Tarn::Acknowledged;
    }
    return result;
}
