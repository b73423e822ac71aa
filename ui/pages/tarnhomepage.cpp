/*
 * Fills the start page from the application: one exclusive button per language and two version
 * labels. A click passes through a signal mapper, which turns the button into its language number,
 * to setLanguage() and on to the application. The versions are read again on a new connection and
 * on a language change event. Without an application there are no buttons, and the labels are
 * empty.
 */
#include "ui/pages/tarnhomepage.h"

#include "gui/application/tarnapplication.h"
#include "ui_tarnhomepage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalMapper>

TarnHomePage::TarnHomePage(const TarnPageServices& services, QWidget* parent)
    : QFrame(parent), _ui(new Ui::HomePage), _services(services)
{
    _ui->setupUi(this);
    TarnApplication* application = services.application();
    const QList<QLocale::Language> languages = application ? application->languages() : QList<QLocale::Language>();
    auto* mapper = new QSignalMapper(this);
    auto* layout = static_cast<QHBoxLayout*>(_ui->_pLanguageFrame->layout());
    layout->addStretch(1);
    for (QLocale::Language language : languages) {
        auto* button = new QPushButton(languageName(language));
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Reached only with an application: without one the language list is empty, so the pointer
        // is not null here.
        button->setChecked(language == application->language());
        connect(button, &QPushButton::clicked, mapper, qOverload<>(&QSignalMapper::map));
        mapper->setMapping(button, int(language));
        layout->addWidget(button);
    }
    layout->addStretch(1);
    updateVersions();
    connect(mapper, &QSignalMapper::mappedInt, this, &TarnHomePage::setLanguage);
    if (application)
        connect(application, &TarnApplication::connectionEstablished, this, &TarnHomePage::updateVersions);
}

TarnHomePage::~TarnHomePage()
{
    delete _ui;
}

// Qt names English "American English" natively; the button says "English".
QString TarnHomePage::languageName(QLocale::Language language)
{
    if (language == QLocale::English)
        return QLocale::languageToString(QLocale::English);
    return withoutUsPrefix(QLocale(language).nativeLanguageName());
}

QString TarnHomePage::withoutUsPrefix(const QString& name)
{
    // The prefix is five characters long, its space included: "U.S. English" becomes "English",
    // and a name without it is returned unchanged.
    return name.startsWith(QLatin1String("U.S. ")) ? name.mid(5) : name;
}

void TarnHomePage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        _ui->retranslateUi(this);
        // retranslateUi() sets the form's own texts again, so the versions are written after it.
        updateVersions();
    }
    QFrame::changeEvent(event);
}

void TarnHomePage::setLanguage(int language)
{
    if (TarnApplication* application = _services.application())
        application->setLanguage(static_cast<QLocale::Language>(language));
}

void TarnHomePage::updateVersions()
{
    TarnApplication* application = _services.application();
    _ui->_plblServerVersion->setText(application ? application->serverVersion() : QString());
    _ui->_plblClientVersion->setText(application ? application->clientVersion() : QString());
}
