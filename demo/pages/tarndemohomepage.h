/*
 * TarnDemoHomePage: the start page of a client that runs a demonstration engine: a large
 * title, a picture and a short description of the simulated material, and a row of
 * language buttons (one per translation the client has, English first; the current one
 * checked). A click on a button sets the client's language; the buttons keep one checked
 * among them and their labels stay as made.
 *
 * The base holds the form and the buttons; the material pages fill title, picture and
 * description, and name them again after a change of language (initTexts()). It talks
 * to nothing but the application of the services it is made with (TarnPageServices: the
 * language), never to the engine; without one it shows no language buttons.
 *
 * Life cycle: made by class name with its services (parentless) or by a parent; owns its form and buttons.
 * Thread: GUI thread.
 */
#ifndef TARNDEMOHOMEPAGE_H
#define TARNDEMOHOMEPAGE_H

#include "gui/application/tarnpageservices.h"

#include <QFrame>
#include <QString>

namespace Ui {
class DemoHomePage;
}

class TarnDemoHomePage : public QFrame
{
    Q_OBJECT

public:
    explicit TarnDemoHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
    ~TarnDemoHomePage() override;

    void setTitle(const QString& title);
    void setDescription(const QString& description);
    // An empty picture when the file cannot be read.
    void setImage(const QString& fileName);

protected:
    // Re-translates the form's own texts, then the material page's (initTexts()).
    void changeEvent(QEvent* event) override;
    // Sets the material page's title and description in the current language.
    virtual void initTexts() {}

private slots:
    void setLanguage(int language);

private:
    Ui::DemoHomePage* _ui;
    TarnPageServices _services;
};

#endif // TARNDEMOHOMEPAGE_H
