/*
 * Walks a shown widget tree and reports, as lines of text, where texts are cut or crowded and
 * where widgets stick out of their parents. inspect() makes two passes into one list:
 * inspectWidget() goes down the tree and hands labels, buttons and headers to the helper for their
 * kind, then inspectRunTogether() compares the labels in pairs. The helpers set the room a text
 * needs, from font metrics, the style or a size hint, against the room the widget has now, so the
 * layout must have run before.
 */
#include "tests/support/gui/layoutinspector.h"

#include <QAbstractItemModel>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolButton>

namespace {

const QChar ellipsis(0x2026);

// The text a button draws: mnemonic ampersands are not drawn, "&&" is one.
QString shownButtonText(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    // An ampersand is dropped and the character behind it taken as it is: "Save && E&xit" becomes
    // "Save & Exit". One at the very end has nothing to mark and stays.
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// One line counts with its height, each further one with the line spacing: three lines at height
// 15 and spacing 17 need 15 + 2 * 17 = 49 px. An empty text is still one line high.
QSize plainTextSize(const QFontMetrics& metrics, const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    return {width, metrics.height() + (int(lines.size()) - 1) * metrics.lineSpacing()};
}

bool isRichText(const QLabel* label)
{
    return label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The rectangle QLabel lays its text out in: the contents rectangle less the margin and
// the indent (which defaults to half an "x" in a framed label).
QRect labelDocumentRect(const QLabel* label)
{
    QRect rect = label->contentsRect();
    const int margin = label->margin();
    rect.adjust(margin, margin, -margin, -margin);
    // Turns left and right around for a right-to-left label, so that the indent below goes to the
    // side where the text really starts.
    const Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    // A negative indent asks for the default: with an "x" 8 px wide and a margin of 1 it is 8 / 2
    // - 1 = 3 px. Without a frame it stays negative and nothing is taken off.
    if (indent < 0 && label->frameWidth())
        indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (alignment & Qt::AlignLeft)
            rect.setLeft(rect.left() + indent);
        if (alignment & Qt::AlignRight)
            rect.setRight(rect.right() - indent);
        if (alignment & Qt::AlignTop)
            rect.setTop(rect.top() + indent);
        if (alignment & Qt::AlignBottom)
            rect.setBottom(rect.bottom() - indent);
    }
    return rect;
}

// The size a label's text needs on one line per line of its text.
QSize labelTextSize(const QLabel* label)
{
    if (isRichText(label)) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        // A document has a margin of its own by default, which would be added to the size.
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        return {qCeil(document.idealWidth()), qCeil(document.size().height())};
    }
    return plainTextSize(label->fontMetrics(), label->text());
}

bool showsText(const QLabel* label)
{
    return !label->text().isEmpty() && label->pixmap().isNull() && !label->movie();
}

QString quoted(const QString& text)
{
    QString oneLine = text;
    oneLine.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + oneLine + QLatin1Char('"');
}

// Whether widget is the viewport of a scroll area, whose contents may exceed it.
bool isViewport(const QWidget* widget)
{
    const auto* area = widget ? qobject_cast<const QAbstractScrollArea*>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

// The rectangle that texts of widget must keep away from: the nearest scroll area
// viewport or edge frame above it, else root.
QRect edgeFrame(const QWidget* widget, const QWidget* root, const QList<const QWidget*>& edgeFrames)
{
    // Going upwards, the nearest match wins. root is left out because its own rectangle is the
    // fallback, already in the same coordinates.
    for (const QWidget* up = widget->parentWidget(); up && up != root; up = up->parentWidget()) {
        if (isViewport(up) || edgeFrames.contains(up))
            return QRect(up->mapTo(root, QPoint(0, 0)), up->size());
    }
    return root->rect();
}

void inspectLabel(const QLabel* label, const QWidget* root, const QList<const QWidget*>& edgeFrames, int edgeMargin,
                  QStringList& findings)
{
    if (!showsText(label))
        return;
    const QString path = LayoutInspector::pathOf(label, root);
    const QRect available = labelDocumentRect(label);
    // heightForWidth() takes and returns sizes of the whole label, margins and frame included, so
    // the result is compared with the label's height and not with the available rectangle.
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            findings << QStringLiteral("cut: %1 %2 needs %3 px height, has %4")
                            .arg(path, quoted(label->text()))
                            .arg(needed)
                            .arg(label->height());
    } else {
        const QSize needed = labelTextSize(label);
        // One pixel too little height is let pass; the width has no such allowance.
        if (needed.width() > available.width() || needed.height() > available.height() + 1)
            findings << QStringLiteral("cut: %1 %2 needs %3x%4 px, has %5x%6")
                            .arg(path, quoted(label->text()))
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(available.width())
                            .arg(available.height());
    }
    // An ellipsis is taken as a sign of shortened text, whose full wording the user can then read
    // only in the tooltip.
    if (label->text().contains(ellipsis) && label->toolTip().isEmpty())
        findings << QStringLiteral("elided without tooltip: %1 %2").arg(path, quoted(label->text()));

    const QRect text = LayoutInspector::labelTextRect(label).translated(label->mapTo(root, QPoint(0, 0)));
    const QRect frame = edgeFrame(label, root, edgeFrames);
    // right() is the last pixel inside a QRect, so text that touches a side has distance 0 there.
    // With an edgeMargin of 4, text from x 3 in a frame from 0 gives 3 < 4 and is reported.
    if (text.left() - frame.left() < edgeMargin || frame.right() - text.right() < edgeMargin)
        findings << QStringLiteral("at the edge: %1 %2 spans x %3 to %4 in %5 to %6")
                        .arg(path, quoted(label->text()))
                        .arg(text.left())
                        .arg(text.right())
                        .arg(frame.left())
                        .arg(frame.right());
}

void inspectButton(const QAbstractButton* button, const QWidget* root, QStringList& findings)
{
    const QString text = shownButtonText(button->text());
    if (text.isEmpty())
        return;
    const QString path = LayoutInspector::pathOf(button, root);
    QSize needed;
    QSize available;
    if (const auto* push = qobject_cast<const QPushButton*>(button)) {
        // The style works out the contents rectangle from this option, so it must carry the
        // features that can take room, such as the menu arrow.
        QStyleOptionButton option;
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        available = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push).size();
        needed = plainTextSize(push->fontMetrics(), text);
        if (!push->icon().isNull())
            needed.rwidth() += push->iconSize().width() + 4;
    } else if (const auto* tool = qobject_cast<const QToolButton*>(button)) {
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        needed = tool->sizeHint();
        available = tool->size();
    } else if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button)) {
        // The size hint includes the indicator, so it is compared with the whole widget.
        needed = button->sizeHint();
        available = button->size();
    } else {
        return;
    }
    if (needed.width() > available.width() || needed.height() > available.height())
        findings << QStringLiteral("cut: %1 %2 needs %3x%4 px, has %5x%6")
                        .arg(path, quoted(text))
                        .arg(needed.width())
                        .arg(needed.height())
                        .arg(available.width())
                        .arg(available.height());
    if (text.contains(ellipsis) && button->toolTip().isEmpty())
        findings << QStringLiteral("elided without tooltip: %1 %2").arg(path, quoted(text));
}

void inspectHeader(const QHeaderView* header, const QWidget* root, QStringList& findings)
{
    const QAbstractItemModel* model = header->model();
    if (!model)
        return;
    const Qt::Orientation orientation = header->orientation();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    // Rows: only those on the screen (a long table has too many to measure).
    int first = 0;
    int last = header->count() - 1;
    if (orientation == Qt::Vertical) {
        // logicalIndexAt() gives -1 where no section lies: at the top that becomes 0; at the
        // bottom, when the rows end above it, the last section stays the end.
        first = qMax(0, header->logicalIndexAt(0));
        const int bottom = header->logicalIndexAt(header->viewport()->height() - 1);
        last = bottom < 0 ? last : bottom;
    }
    for (int visual = first; visual <= last && visual < header->count(); ++visual) {
        const int section = header->logicalIndex(visual);
        if (section < 0 || header->isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, orientation, Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QVariant fontValue = model->headerData(section, orientation, Qt::FontRole);
        const QFont font = fontValue.isValid() ? qvariant_cast<QFont>(fontValue) : header->font();
        const QSize size = plainTextSize(QFontMetrics(font), text);
        int needed = (orientation == Qt::Horizontal ? size.width() : size.width()) + 2 * margin;
        // The sort arrow shares the section with the text: a 40 px text with margin 4 and mark 16
        // needs 40 + 8 = 48 px, and 48 + 20 = 68 px in the sorted column.
        if (orientation == Qt::Horizontal && header->isSortIndicatorShown() && header->sortIndicatorSection() == section)
            needed += mark + margin;
        // Columns have their own widths; all rows share the width of the header.
        const int available = orientation == Qt::Horizontal ? header->sectionSize(section) : header->width();
        if (needed > available)
            findings << QStringLiteral("cut: %1 section %2 %3 needs %4 px, has %5")
                            .arg(LayoutInspector::pathOf(header, root))
                            .arg(section)
                            .arg(quoted(text))
                            .arg(needed)
                            .arg(available);
    }
}

} // namespace

// Climbs from the widget and prepends, so the path reads from the top down, without root: a
// nameless label in "panel" gives "panel/QLabel". For root itself only its class name is left.
QString LayoutInspector::pathOf(const QWidget* widget, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* up = widget; up && up != root; up = up->parentWidget()) {
        const QString name = up->objectName();
        parts.prepend(name.isEmpty() ? QString::fromLatin1(up->metaObject()->className()) : name);
    }
    return parts.isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) : parts.join(QLatin1Char('/'));
}

QRect LayoutInspector::labelTextRect(const QLabel* label)
{
    if (!showsText(label))
        return {};
    const QRect available = labelDocumentRect(label);
    QSize size = labelTextSize(label);
    // Wrapped text is no wider than the room it has: 300 px of text in 200 px becomes 200 px wide,
    // with the height that wrapping needs.
    if (label->wordWrap())
        size = QSize(qMin(size.width(), available.width()), label->heightForWidth(label->width()));
    // The result is marked absolute, so alignedRect() does not mirror it a second time for a
    // right-to-left label.
    Qt::Alignment alignment = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    // Rich text is laid out over the whole width and aligned by the document: a label's
    // horizontal alignment places it the same way.
    return QStyle::alignedRect(label->layoutDirection(), alignment, size, available);
}

QStringList LayoutInspector::inspect(const QWidget* root, const QList<const QWidget*>& edgeFrames) const
{
    QStringList findings;
    // An empty list here means that nothing was looked at: a caller has to show the widget first.
    if (!root || !root->isVisible())
        return findings;
    inspectWidget(root, root, edgeFrames, findings);
    inspectRunTogether(root, findings);
    return findings;
}

void LayoutInspector::inspectWidget(const QWidget* widget, const QWidget* root,
                                    const QList<const QWidget*>& edgeFrames, QStringList& findings) const
{
    if (widget != root) {
        const QWidget* parent = widget->parentWidget();
        // geometry() is in the parent's coordinates, as is its rect(). Contents of a viewport may
        // be larger, since they scroll.
        if (parent && !isViewport(parent) && !parent->rect().contains(widget->geometry()))
            findings << QStringLiteral("outside: %1 at %2,%3 %4x%5 in a parent of %6x%7")
                            .arg(pathOf(widget, root))
                            .arg(widget->x())
                            .arg(widget->y())
                            .arg(widget->width())
                            .arg(widget->height())
                            .arg(parent->width())
                            .arg(parent->height());
    }
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        inspectLabel(label, root, edgeFrames, edgeMargin, findings);
    else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        inspectButton(button, root, findings);
    else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
        inspectHeader(header, root, findings);

    for (const QObject* object : widget->children()) {
        const auto* child = qobject_cast<const QWidget*>(object);
        // Windows such as dialogs have a layout of their own; skipping a hidden child skips all
        // below it.
        if (child && !child->isWindow() && child->isVisible())
            inspectWidget(child, root, edgeFrames, findings);
    }
}

void LayoutInspector::inspectRunTogether(const QWidget* root, QStringList& findings) const
{
    struct Text
    {
        const QLabel* label;
        QRect rect;
    };
    QList<Text> texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->window() != root->window())
            continue;
        const QRect rect = labelTextRect(label);
        if (!rect.isEmpty())
            texts.append({label, rect.translated(label->mapTo(root, QPoint(0, 0)))});
    }
    for (int i = 0; i < texts.size(); ++i) {
        for (int j = i + 1; j < texts.size(); ++j) {
            const QRect& a = texts[i].rect;
            const QRect& b = texts[j].rect;
            // Rows that both cover: 10 to 29 and 20 to 39 share 29 - 20 + 1 = 10. Doubled, that is
            // 20, not less than the smaller height of 20, so the two count as standing on one
            // line.
            const int overlap = qMin(a.bottom(), b.bottom()) - qMax(a.top(), b.top()) + 1;
            if (overlap * 2 < qMin(a.height(), b.height()))
                continue;
            // Free pixels between the two: one ending at x 99 and one starting at 103 leave 103 -
            // 99 - 1 = 3. Overlapping texts give a negative gap.
            const int gap = qMax(a.left(), b.left()) - qMin(a.right(), b.right()) - 1;
            if (gap >= textGap)
                continue;
            findings << QStringLiteral("run together: %1 %2 and %3 %4, %5 px apart")
                            .arg(pathOf(texts[i].label, root), quoted(texts[i].label->text()),
                                 pathOf(texts[j].label, root), quoted(texts[j].label->text()))
                            .arg(gap);
        }
    }
}
