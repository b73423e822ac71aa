/*
 * TarnRefusal: how a set-up page tells the operator that it refused an input and wrote
 * nothing (a zero speed, a calibration without a usable base, a crop outside the camera
 * image): one warning through the application's text messages (the page's services),
 * shown for 10 s, the same severity the client uses for its other operator warnings. GUI
 * thread.
 */
#ifndef TARNREFUSAL_H
#define TARNREFUSAL_H

#include "gui/application/tarnpageservices.h"

namespace TarnRefusal {

inline void tell(const TarnPageServices& services, const QString& message)
{
    services.sendTextMessage(message, 1, 10000);
}

} // namespace TarnRefusal

#endif // TARNREFUSAL_H
