/*
 * Simulates a digital IO card in memory. Output states and the switch log sit in one static unit
 * shared by the process and guarded by its mutex, while the open flag and the input count belong
 * to each driver object. Closing a driver therefore leaves the outputs as they are.
 */
#include "platform/plugins/jivops/jivemulatoriodriver.h"

#include "platform/core/jivclock.h"

#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <mutex>

namespace {
constexpr int unitOutputs = 16;

struct Unit
{
    std::mutex mutex;
    std::array<bool, unitOutputs> outputs{};
    QList<JivEmulatorIoDriver::Switch> log;
};

Unit& unit()
{
    static Unit u;
    return u;
}
} // namespace

JivEmulatorIoDriver::JivEmulatorIoDriver() = default;

JivEmulatorIoDriver::~JivEmulatorIoDriver() = default;

const JivMetaObject* JivEmulatorIoDriver::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivEmulatorIoDriver", 0, true};
    return &meta;
}

bool JivEmulatorIoDriver::open(int unitNumber)
{
    // A refused number also leaves the driver closed, even if it was open before.
    _open = unitNumber == 0;
    return _open;
}

void JivEmulatorIoDriver::close()
{
    _open = false;
}

int JivEmulatorIoDriver::outputCount() const
{
    return unitOutputs;
}

bool JivEmulatorIoDriver::setOutput(int channel, bool on)
{
    if (!_open || channel < 0 || channel >= unitOutputs)
        return false;
    Unit& u = unit();
    QMutexLocker lock(&u.mutex);
    // Only real changes are logged: switching an output on twice adds one entry, though both calls
    // return true. The time is taken under the lock, so entries stand in the order of switching.
    if (u.outputs[std::size_t(channel)] != on) {
        u.outputs[std::size_t(channel)] = on;
        u.log.append(Switch{Jiv::monotonicMilliseconds(), channel, on});
    }
    return true;
}

bool JivEmulatorIoDriver::output(int channel) const
{
    if (channel < 0 || channel >= unitOutputs)
        return false;
    Unit& u = unit();
    QMutexLocker lock(&u.mutex);
    return u.outputs[std::size_t(channel)];
}

void JivEmulatorIoDriver::trigger(int input)
{
    // The unit's lock is not taken here, so a listener may switch outputs from within the call
    // without a deadlock.
    if (_open && input >= 0 && input < _inputCount)
        reportInput(input);
}

QList<JivEmulatorIoDriver::Switch> JivEmulatorIoDriver::switchLog()
{
    Unit& u = unit();
    QMutexLocker lock(&u.mutex);
    return u.log;
}

void JivEmulatorIoDriver::resetUnit()
{
    Unit& u = unit();
    QMutexLocker lock(&u.mutex);
    u.outputs = {};
    u.log.clear();
}
