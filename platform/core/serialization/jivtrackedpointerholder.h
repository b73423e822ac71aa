/*
 * JivTrackedPointerHolder: one entry of an output archive's tracking table.
 *
 * The table maps an object's identity (an address) to its number in the archive and to
 * whether its contents have been written yet: a tracked pointer enters its target with
 * written == false, a tracked object with written == true. Plain value; owned by the table.
 */
#ifndef JIVTRACKEDPOINTERHOLDER_H
#define JIVTRACKEDPOINTERHOLDER_H

#include <QtGlobal>

struct JivTrackedPointerHolder
{
    qint32 id = -1;
    bool written = false;
};

#endif // JIVTRACKEDPOINTERHOLDER_H
