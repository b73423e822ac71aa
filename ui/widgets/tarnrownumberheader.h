/*
 * TarnRowNumberHeader: the vertical header of the supervision tables, which shows each
 * row's number.
 *
 * Its size hint, the header's width, is QHeaderView's: the largest label of the first and
 * the last hundred rows. QHeaderView measures those 200 labels again after every change
 * of the rows, which for a live table appending a tick's defects cost a twentieth of the
 * tick, and a tenth in a plain view. The labels are the row numbers, so the hint is
 * measured again only when the row count gains or loses a digit, or the font, the style
 * or the model changes; in between it is kept. (A font whose digits differ in width could
 * need a pixel more for a later label of as many digits; the usual interface fonts have
 * digits of one width.)
 *
 * Made by TarnTableView in place of QTableView's own vertical header, with the same
 * settings (sections clickable, highlighted with the selection). Thread: GUI thread only.
 */
#ifndef TARNROWNUMBERHEADER_H
#define TARNROWNUMBERHEADER_H

#include <QHeaderView>

class TarnRowNumberHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TarnRowNumberHeader(QWidget* parent = nullptr);
    ~TarnRowNumberHeader() override;

    QSize sizeHint() const override;
    void setModel(QAbstractItemModel* model) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QSize _hint;
    mutable int _digits = -1;
};

#endif // TARNROWNUMBERHEADER_H
