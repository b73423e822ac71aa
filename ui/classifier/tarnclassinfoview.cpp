/*
 * Keeps a list of class rows and their layout in step and copies each operator change into the
 * configuration. A row's signal brings its index, the slot changes list and layout together,
 * updateWidgetIndices() turns positions into priorities, and stateChanged() collects the rows'
 * copies and writes them. Renumbering has to come before writing, or the configuration would
 * receive the old priorities. The configuration should be set before setClasses(), because a row
 * gets its engine when it is made.
 */
#include "ui/classifier/tarnclassinfoview.h"

#include "gui/toolkit/tarnconfirmdialog.h"
#include "ui/classifier/tarnrowlist.h"
#include "ui/classifier/tarnclasschoices.h"
#include "ui/classifier/tarnclassinforowwidget.h"
#include "ui/classifier/tarnclassproperties.h"
#include "ui/classifier/tarnruleclassifierconfig.h"

#include "ui_tarnclassinfoview.h"

#include <QIcon>
#include <QEvent>

TarnClassInfoView::TarnClassInfoView(QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ClassInfoView)
{
    _ui->setupUi(this);
    _ui->_pbtnAddNewWidget->setIcon(QIcon(QStringLiteral(":/icons/plus")));
    connect(_ui->_pbtnAddNewWidget, &QToolButton::clicked, this, qOverload<>(&TarnClassInfoView::addNewRowWidget));
}

TarnClassInfoView::~TarnClassInfoView()
{
    delete _ui;
}

void TarnClassInfoView::setClasses(const QList<TarnClassInfo>& classes)
{
    // Deleting a widget also takes it out of its layout, so the layout needs no clearing of its
    // own.
    while (!_lstRows.isEmpty())
        delete _lstRows.takeLast();
    for (const TarnClassInfo& info : classes)
        addNewRowWidget(info);
    // List position wins over the priorities passed in: classes arriving with priorities 5 and 2
    // become 0 and 1.
    updateWidgetIndices();
}

QList<TarnClassInfo> TarnClassInfoView::classes() const
{
    QList<TarnClassInfo> list;
    for (const TarnClassInfoRowWidget* row : _lstRows)
        list.append(row->classInfo());
    return list;
}

void TarnClassInfoView::stateChanged()
{
    if (_pConfig)
        _pConfig->setClassInfos(classes());
}

void TarnClassInfoView::addNewRowWidget()
{
    const std::optional<TarnClassInfo> info = TarnClassChoices::newClass(_pConfig, tr("Undefined"));
    if (!info)
        return;
    TarnClassProperties properties(QPoint(), TarnDialog::TopLeft);
    properties.setEngine(_pConfig->engine());
    properties.setTitle(tr("Define a new class"));
    properties.setClassInfo(*info);
    if (properties.exec() != QDialog::Accepted)
        return;
    // The row is appended at the end whatever priority the dialog returned; the renumbering that
    // follows sets the real one.
    addNewRowWidget(properties.classInfo());
    updateWidgetIndices();
    stateChanged();
}

void TarnClassInfoView::addNewRowWidget(const TarnClassInfo& info)
{
    // Made without a parent; adding it to the layout below gives it one.
    auto* row = new TarnClassInfoRowWidget(info);
    row->setEngine(_pConfig ? _pConfig->engine() : nullptr);
    connect(row, &TarnClassInfoRowWidget::removeRowClicked, this, &TarnClassInfoView::removeWidget);
    connect(row, qOverload<int>(&TarnClassInfoRowWidget::upClicked), this, &TarnClassInfoView::upWidget);
    connect(row, qOverload<int>(&TarnClassInfoRowWidget::downClicked), this, &TarnClassInfoView::downWidget);
    connect(row, &TarnClassInfoRowWidget::changed, this, &TarnClassInfoView::stateChanged);
    _lstRows.append(row);
    _ui->_pRowWidgetLayout->addWidget(row, 0);
}

void TarnClassInfoView::removeWidget(int index)
{
    // The index is tested first, so a row that does not exist never brings up the question.
    if (index < 0 || index >= _lstRows.size()
        || !TarnConfirmDialog::ask(tr("Remove class?"), tr("Are you sure you want to remove this class?")))
        return;
    TarnRowList::removeRow(this, _lstRows, _ui->_pRowWidgetLayout, index);
    updateWidgetIndices();
    stateChanged();
}

// The target index counts in the list without the moved row. With rows A, B, C, moveRow(0, 1)
// takes A out, leaving B, C, and inserts it at 1, giving B, A, C. The layout repeats the same two
// steps, which keeps both orders equal.
void TarnClassInfoView::moveRow(int from, int to)
{
    TarnClassInfoRowWidget* row = _lstRows.takeAt(from);
    _lstRows.insert(to, row);
    _ui->_pRowWidgetLayout->removeWidget(row);
    _ui->_pRowWidgetLayout->insertWidget(to, row, 0);
    updateWidgetIndices();
    stateChanged();
}

void TarnClassInfoView::upWidget(int index)
{
    if (index < 1 || index >= _lstRows.size())
        return;
    moveRow(index, index - 1);
}

void TarnClassInfoView::downWidget(int index)
{
    // The last row has nowhere to go: with three rows, index 2 is not below 2 and is refused.
    if (index < 0 || index >= _lstRows.size() - 1)
        return;
    moveRow(index, index + 1);
}

// Must run after every change of the list, since rows report their stored index and not their
// position. A single row gets both buttons disabled, as 0 > 0 and 0 < 0 are both false.
void TarnClassInfoView::updateWidgetIndices()
{
    const int count = int(_lstRows.size());
    for (int i = 0; i < count; ++i) {
        TarnClassInfoRowWidget* row = _lstRows.at(i);
        row->setRowIndex(i);
        row->setUpEnabled(i > 0);
        row->setDownEnabled(i < count - 1);
    }
}

void TarnClassInfoView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void TarnClassInfoView::retranslate()
{
    _ui->retranslateUi(this);
}
