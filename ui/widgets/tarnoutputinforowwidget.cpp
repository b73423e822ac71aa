/*
 * Edits one output's name and duration in a local copy and lists the classes that switch it. A
 * click opens a modal choice; an accepted one goes into the copy, then onto the button, then out
 * as changed(). The two duration tables and the translated captions are tied together by position,
 * so they have to be changed together.
 */
#include "ui/widgets/tarnoutputinforowwidget.h"
#include "ui_tarnoutputinforowwidget.h"

#include "gui/toolkit/tarnnameselector.h"
#include "ui/dialogs/tarnselectiondialog.h"
#include "ui/widgets/tarntextbutton.h"

#include <array>
#include <QEvent>

namespace {

// Milliseconds of the choices, in the order of the captions; the last is "until acknowledged".
constexpr std::array<int, 6> durations{100, 500, 1000, 5000, 10000, 0};

// The lowest duration each caption but "until acknowledged" stands for, in caption order.
constexpr std::array<int, 5> rangeStarts{1, 250, 750, 2500, 7500};

} // namespace

TarnOutputInfoRowWidget::TarnOutputInfoRowWidget(const TarnOutputInfo& info, int index, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::OutputInfoRowWidget)
    , _info(info)
    , _iIndex(index)
{
    _ui->setupUi(this);
    init();
    _ui->_plblRowNumber->setText(QStringLiteral("%1").arg(index + 1));
}

TarnOutputInfoRowWidget::~TarnOutputInfoRowWidget()
{
    delete _ui;
}

int TarnOutputInfoRowWidget::duration(int choice)
{
    return choice >= 0 && choice < int(durations.size()) ? durations.at(choice) : 0;
}

void TarnOutputInfoRowWidget::init()
{
    connect(_ui->_pbtnName, &TarnPushButton::clicked, this, &TarnOutputInfoRowWidget::selectName);
    connect(_ui->_pbtnDuration, &TarnPushButton::clicked, this, &TarnOutputInfoRowWidget::selectDuration);
    showTexts();
}

// The duration captions and the buttons' titles, in the current language.
void TarnOutputInfoRowWidget::showTexts()
{
    // Same order and count as durations: caption 3, "5 s", stands for durations[3], 5000 ms. The
    // last entry is the one without a range start.
    _durations = QStringList{tr("100 ms"), tr("500 ms"), tr("1 s"), tr("5 s"), tr("10 s"), tr("Until acknowledged")};
    _ui->_pbtnName->setTitle(_info.name());
    updateDurationButton();
    updateClasses();
}

void TarnOutputInfoRowWidget::setClassCatalogue(const TarnClassCatalogue* catalogue)
{
    // A null catalogue is allowed and brings the "No classes" text.
    _pClassCatalogue = catalogue;
    updateClasses();
}

void TarnOutputInfoRowWidget::updateClasses()
{
    QStringList names;
    const QList<TarnClassInfo> classes =
        _pClassCatalogue ? _pClassCatalogue->classInfos(QStringLiteral("defect")) : QList<TarnClassInfo>();
    for (const TarnClassInfo& info : classes) {
        const JivMatrix<int> channels = info.outputChannels();
        for (int r = 0; r < channels.rows() && channels.columns() > 0; ++r) {
            // Column 0 holds the channel. The break keeps a class that lists this channel in
            // several rows from being named twice.
            if (channels.at(r, 0) == _iIndex) {
                names.append(info.name());
                break;
            }
        }
    }
    _ui->_pbtnClasses->setTitle(names.isEmpty() ? tr("No classes") : names.join(QStringLiteral(", ")));
}

void TarnOutputInfoRowWidget::updateDurationButton()
{
    const int d = _info.duration();
    // Starts at "Until acknowledged", which stays when no range start is reached. The starts
    // ascend, so the last match wins: 800 passes 1, 250 and 750 and ends at caption 2, "1 s".
    int caption = int(durations.size()) - 1;
    for (int i = 0; i < int(rangeStarts.size()); ++i)
        if (d >= rangeStarts.at(i))
            caption = i;
    _ui->_pbtnDuration->setTitle(_durations.at(caption));
}

void TarnOutputInfoRowWidget::selectName()
{
    // No value means the choice was cancelled; the copy stays as it was and nothing is announced.
    const std::optional<QString> name = TarnNameSelector::getName(tr("Set name"), _info.name());
    if (!name)
        return;
    _info.setName(*name);
    _ui->_pbtnName->setTitle(*name);
    emit changed();
}

void TarnOutputInfoRowWidget::selectDuration()
{
    TarnSelectionDialog dialog(nullptr, QPoint(0, 0), TarnDialog::TopLeft);
    dialog.setTitle(tr("Select duration"));
    dialog.setButtons(TarnTextButton::createButtons(_durations));
    // The click on a caption is the choice.
    dialog.setButtonsVisible(false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The selected id is used as an index into durations, which is why the buttons are made from
    // _durations in its own order. An id outside the table gives 0.
    _info.setDuration(duration(dialog.selectedId()));
    updateDurationButton();
    emit changed();
}

void TarnOutputInfoRowWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnOutputInfoRowWidget::retranslate()
{
    // The form's texts come first, because they may overwrite the button titles that showTexts()
    // then sets again.
    _ui->retranslateUi(this);
    showTexts();
}
