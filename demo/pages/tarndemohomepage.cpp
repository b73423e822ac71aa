/*
 * Builds the start page's form and its row of language buttons, and routes a click through a
 * signal mapper to the application's language. A language change event comes back through
 * changeEvent(), which renews the form's texts and then calls the virtual initTexts() for the
 * derived page.
 */
#include "demo/pages/tarndemohomepage.h"
#include "ui_tarndemohomepage.h"

#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnguifunctions.h"

#include <QEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalMapper>

// initTexts() is not called here, because a virtual call in this constructor would reach the empty
// base version; derived constructors call it themselves.
TarnDemoHomePage::TarnDemoHomePage(const TarnPageServices& services, QWidget* parent)
    : QFrame(parent), _ui(new Ui::DemoHomePage), _services(services)
{
    _ui->setupUi(this);
    auto* mapper = new QSignalMapper(this);
    QBoxLayout* layout = static_cast<QBoxLayout*>(_ui->_pLanguageFrame->layout());
    layout->addStretch(1);
    TarnApplication* application = services.application();
    const QList<QLocale::Language> languages = application ? application->languages() : QList<QLocale::Language>();
    const QLocale::Language current = application ? application->language() : QLocale::English;
    for (const QLocale::Language language : languages) {
        auto* button = new QPushButton(TarnGui::languageName(language));
        button->setCheckable(true);
        // Exclusivity works among buttons with the same parent, which they get when the layout
        // takes them in below.
        button->setAutoExclusive(true);
        button->setChecked(language == current);
        connect(button, &QPushButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        // The enum travels as an int through the mapper and is cast back in setLanguage().
        mapper->setMapping(button, int(language));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(mapper, &QSignalMapper::mappedInt, this, &TarnDemoHomePage::setLanguage);
}

TarnDemoHomePage::~TarnDemoHomePage()
{
    // Frees the form's structure of pointers; the widgets are children of this page and go with
    // it.
    delete _ui;
}

void TarnDemoHomePage::setTitle(const QString& title)
{
    _ui->_pSimulatorTitle->setText(title);
}

void TarnDemoHomePage::setDescription(const QString& description)
{
    _ui->_pSimulatorDescription->setText(description);
}

void TarnDemoHomePage::setImage(const QString& fileName)
{
    _ui->_pSimulatorImage->setPixmap(QPixmap(fileName));
}

void TarnDemoHomePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _ui->retranslateUi(this);
        initTexts();
    }
    QFrame::changeEvent(event);
}

void TarnDemoHomePage::setLanguage(int language)
{
    if (TarnApplication* application = _services.application())
        application->setLanguage(QLocale::Language(language));
}
