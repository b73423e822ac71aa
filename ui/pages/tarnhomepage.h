/*
 * TarnHomePage: the client's start page: the product title, the versions of the engine
 * ("server") and of the client ("terminal"), one button per installed user-interface
 * language, and the technical-support contacts. It talks only to the application: a
 * language button switches the application's language; the versions are refreshed on
 * every connection to an engine and after every language change.
 *
 * Services: the application of the services it is made with (TarnPageServices); without
 * one it shows no language buttons and no versions.
 *
 * Life cycle: made by class name with its services; the language buttons are built once
 * and show native names. Thread: GUI thread. Form texts use the context "HomePage".
 */
#ifndef TARNHOMEPAGE_H
#define TARNHOMEPAGE_H

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QLocale>

namespace Ui {
class HomePage;
}

class TarnHomePage : public QFrame
{
    Q_OBJECT

public:
    explicit TarnHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnHomePage() override;

    // The text of a language's button: its native name, without a leading "U.S. ".
    static QString languageName(QLocale::Language language);
    static QString withoutUsPrefix(const QString& name);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void setLanguage(int language);
    void updateVersions();

private:
    Ui::HomePage* _ui;
    TarnPageServices _services;
};

#endif // TARNHOMEPAGE_H
