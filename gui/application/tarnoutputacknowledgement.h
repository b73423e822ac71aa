/*
 * TarnOutputAcknowledgement: the digital outputs of the connected engine as the client
 * knows them: the state of every channel from the engine's status updates (0 off, 1
 * pulsing, 2 latched and acknowledged, 3 latched and waiting for the operator) and when
 * the operator acknowledged each channel, and from both whether a defect's outputs wait
 * for the operator, got his acknowledgement or need none.
 *
 * Updates: update() takes a status update of the engine. statesChanged() follows a
 * change of the states, acknowledgementStateChanged() a change of whether anything
 * waits; after reset() (a new engine) and after an acknowledgement the next update
 * announces both whatever it holds, so that views never keep a latched output of the
 * previous engine. acknowledge() resets every latched channel of the engine (queued
 * slot call), marks it acknowledged at the given time and announces it at once.
 *
 * Life cycle: owned by TarnApplication for the life of the process; views are handed it
 * (setOutputAcknowledgement()) and connect to its signals. Thread: GUI thread only.
 */
#ifndef TARNOUTPUTACKNOWLEDGEMENT_H
#define TARNOUTPUTACKNOWLEDGEMENT_H

#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantList>

namespace Tarn {

// Whether a defect's digital outputs wait for, or got, the operator's acknowledgement.
enum AcknowledgementState { AcknowledgementNotRequired = 0, NotAcknowledged = 1, Acknowledged = 2 };

} // namespace Tarn

class TARNGUI_EXPORT TarnOutputAcknowledgement : public QObject
{
    Q_OBJECT

public:
    explicit TarnOutputAcknowledgement(QObject* parent = nullptr);

    // A new engine with this many channels: all off, none acknowledged.
    void reset(int channels);
    void update(const QVariantList& states);
    // Every latched channel of engine: reset there, acknowledged here at now.
    void acknowledge(QObject* engine, const QDateTime& now);

    QList<int> states() const { return _states; }
    QList<QDateTime> acknowledgementTimes() const { return _acknowledgementTimes; }
    // Invalid for a channel never acknowledged or out of range.
    QDateTime acknowledgementTime(int channel) const;
    bool needsAcknowledgement() const { return _needsAcknowledgement; }
    // Not required unless one of the defect's channels is latched; acknowledged when every
    // latched one was acknowledged at or after the defect's time.
    Tarn::AcknowledgementState state(TarnDefectIterator defect) const;

signals:
    void statesChanged();
    void acknowledgementStateChanged();

private:
    QList<int> _states;
    QList<QDateTime> _acknowledgementTimes;
    bool _needsAcknowledgement = false;
    bool _signalsPending = false;
};

Q_DECLARE_METATYPE(Tarn::AcknowledgementState)

#endif // TARNOUTPUTACKNOWLEDGEMENT_H
