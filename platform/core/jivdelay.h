/*
 * JivDelay: blocking waits of the calling thread (real time, not the layer clock).
 */
#ifndef JIVDELAY_H
#define JIVDELAY_H

#include "platform/core/jivcoreglobal.h"

class JIVCORE_EXPORT JivDelay
{
public:
    // Blocks the calling thread for ms milliseconds (nothing for ms <= 0).
    static void msleep(int ms);
};

#endif // JIVDELAY_H
