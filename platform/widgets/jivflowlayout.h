/*
 * JivFlowLayout: a layout that places its items left to right in rows that wrap at the
 * width of its widget, in the order they were added (or moved to).
 *
 * Spacing: JivFlowLayout(parent, margin, hSpacing, vSpacing). The margin applies as
 * given (-1: the style's default). A spacing argument of 0 or less selects the default
 * of 5 pixels, so a layout made with (0, 0, 0) has no margin and a 5 pixel pitch;
 * setSpacing(n), setHorizontalSpacing(n), setVerticalSpacing(n) and setContentsMargins()
 * afterwards set exactly what they are given, 0 included.
 *
 * Items: hidden widgets take no place; a deleted widget leaves the layout (QLayout removes
 * it through takeAt()). move(from, to) moves one item, the items between shifting by one.
 * The layout has height-for-width: its height follows the width it is given.
 *
 * Life cycle: owns its items, like every QLayout. Thread: GUI thread only.
 */
#ifndef JIVFLOWLAYOUT_H
#define JIVFLOWLAYOUT_H

#include "platform/widgets/jivwidgetsglobal.h"
#include <QLayout>
#include <QList>

class JIVWIDGETS_EXPORT JivFlowLayout : public QLayout
{
    Q_OBJECT

public:
    explicit JivFlowLayout(QWidget* parent = nullptr, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~JivFlowLayout() override;

    static constexpr int defaultSpacing() { return 5; }

    int horizontalSpacing() const { return _hSpacing; }
    void setHorizontalSpacing(int spacing);
    int verticalSpacing() const { return _vSpacing; }
    void setVerticalSpacing(int spacing);
    int spacing() const override;
    void setSpacing(int spacing) override;

    // Moves the item at from to position to; out-of-range positions change nothing.
    void move(int from, int to);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out in rect (or only measures when apply is false); returns the height used.
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
    int _hSpacing;
    int _vSpacing;
};

#endif // JIVFLOWLAYOUT_H
