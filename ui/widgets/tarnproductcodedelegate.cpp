#include "ui/widgets/tarnproductcodedelegate.h"

#include "ui/widgets/tarntableeditwidget.h"

TarnProductCodeDelegate::TarnProductCodeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

TarnProductCodeDelegate::~TarnProductCodeDelegate() = default;

QWidget* TarnProductCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                               const QModelIndex& index) const
{
    auto* editor = new TarnTableEditWidget(index.row(), index.column(), index.data(Qt::EditRole).toString(), parent);
    editor->setAutoFillBackground(true);
    return editor;
}

void TarnProductCodeDelegate::setEditorData(QWidget*, const QModelIndex&) const
{
    // The editor keeps what the operator typed while the row is refreshed.
}

void TarnProductCodeDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const
{
    // The table applies and announces a code when the editor reports it.
}

void TarnProductCodeDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                   const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

QSize TarnProductCodeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = index.isValid() ? QStyledItemDelegate::sizeHint(option, index) : QSize();
    const QString font = option.font.key();
    auto height = _editorHeights.constFind(font);
    if (height == _editorHeights.constEnd()) {
        TarnTableEditWidget editor(-1, -1, QString());
        editor.setFont(option.font);
        height = _editorHeights.insert(font, editor.sizeHint().height());
    }
    size.setHeight(qMax(size.height(), *height));
    return size;
}

bool TarnProductCodeDelegate::eventFilter(QObject* object, QEvent* event)
{
    // The standard filter would commit on Return and focus loss and close on Escape;
    // the editor handles those keys itself and must stay open without the focus.
    return QObject::eventFilter(object, event);
}
