/*
 * TarnClientSettings: the client's own settings store (the operator's language, the last
 * engine address, the pages' and views' choices), opened where a value is read or written
 * and closed at once; what one opens, every other sees.
 *
 * The store belongs to organisation "Sarvik", application "Qualon". TarnApplication sets
 * these names on the process once; the store is opened under them by name, so that it is
 * the same store before the application exists (a test writes settings first) and after.
 *
 * Thread safety: that of QSettings; one object per thread, the store shared by all.
 */
#ifndef TARNCLIENTSETTINGS_H
#define TARNCLIENTSETTINGS_H

#include "gui/application/tarngui_global.h"

#include <QSettings>

class TARNGUI_EXPORT TarnClientSettings : public QSettings
{
public:
    TarnClientSettings();

    static QString organizationName();
    static QString applicationName();
};

#endif // TARNCLIENTSETTINGS_H
