/*
 * Hands QSettings its two names from static functions, callable before any object is constructed.
 */
#include "gui/application/tarnclientsettings.h"

TarnClientSettings::TarnClientSettings() : QSettings(organizationName(), applicationName()) {}

QString TarnClientSettings::organizationName()
{
    return QStringLiteral("Sarvik");
}

QString TarnClientSettings::applicationName()
{
    return QStringLiteral("Qualon");
}
