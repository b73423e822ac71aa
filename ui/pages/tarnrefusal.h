/*
 * TarnRefusal: how a set-up page tells the operator that it refused an input and wrote
 * nothing (a zero speed, a calibration without a usable base, a crop outside the camera
 * image): one warning through the application's text messages, shown for 10 s, the same
 * severity the client uses for its other operator warnings. GUI thread.
 */
#ifndef TARNREFUSAL_H
#define TARNREFUSAL_H

#include "gui/application/tarnapplication.h"

namespace TarnRefusal {

inline void tell(const QString& message)
{
    if (TarnApplication* application = TarnApplication::instance())
        application->sendTextMessage(message, 1, 10000);
}

} // namespace TarnRefusal

#endif // TARNREFUSAL_H
