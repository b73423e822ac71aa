/*
 * Sleeps through QThread; the guard keeps negative values from the unsigned cast.
 */
#include "platform/core/jivdelay.h"

#include <QThread>

void JivDelay::msleep(int ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}
