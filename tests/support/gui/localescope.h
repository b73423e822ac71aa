/*
 * LocaleScope: switches Qt's default locale for the life of the object and back, so that
 * a test can show a view in another measurement system or number format without leaving
 * the change to the next test. Thread: GUI thread only.
 */
#ifndef LOCALESCOPE_H
#define LOCALESCOPE_H

#include <QLocale>

class LocaleScope
{
public:
    explicit LocaleScope(const QLocale& locale) : _saved(QLocale()) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(_saved); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    QLocale _saved;
};

#endif // LOCALESCOPE_H
