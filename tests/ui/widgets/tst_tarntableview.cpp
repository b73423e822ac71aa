// The two table classes of the supervision page and their cell: font zoom in pixel steps
// on a point-sized default font, the view's rows given their contents' height by a zoom
// (also the rows that come later), the text over an empty table, the auto-scroll signal,
// the grey placeholder of an empty cell, the acknowledgement colours, the column widths
// and the row numbers' header, which measures its width only when it may change.
#include "ui/widgets/tarntableview.h"
#include "ui/widgets/tarntablezoom.h"
#include "ui/widgets/tarntablewidget.h"
#include "ui/widgets/tarntablewidgetitem.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnscrollbar.h"
#include "platform/widgets/jivmodelitem.h"
#include "platform/widgets/jivtablemodel.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Dark pixels in the middle band of a widget's grab: the empty-table text is black.
int darkPixelsInTheMiddle(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int dark = 0;
    for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                ++dark;
    return dark;
}

// Rows without contents, appended as a live table appends them.
class GrowingModel : public QAbstractTableModel
{
public:
    void grow(int rows)
    {
        beginInsertRows(QModelIndex(), _rows, rows - 1);
        _rows = rows;
        endInsertRows();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : _rows; }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex&, int) const override { return QVariant(); }

private:
    int _rows = 0;
};

struct Table
{
    std::unique_ptr<QTableView> view;
    TarnTableZoom* zoom;
};

Table makeTable(bool widget)
{
    if (widget) {
        auto* w = new TarnTableWidget;
        return {std::unique_ptr<QTableView>(w), w->zoom()};
    }
    auto* v = new TarnTableView;
    return {std::unique_ptr<QTableView>(v), v->zoom()};
}

} // namespace

class TstTarnTableView : public QObject
{
    Q_OBJECT

private slots:
    void zoomStepsInPixels_data()
    {
        QTest::addColumn<bool>("widget");
        QTest::addColumn<int>("start");    // 0: as constructed
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("size");
        for (bool widget : {false, true}) {
            const char* kind = widget ? "widget" : "view";
            QTest::addRow("%s: fresh zoom in", kind) << widget << 0 << "in" << 16;
            QTest::addRow("%s: fresh zoom out", kind) << widget << 0 << "out" << 14;
            QTest::addRow("%s: largest stays", kind) << widget << 30 << "in" << 30;
            QTest::addRow("%s: 29 reaches 30", kind) << widget << 29 << "in" << 30;
            QTest::addRow("%s: smallest stays", kind) << widget << 5 << "out" << 5;
            QTest::addRow("%s: 6 reaches 5", kind) << widget << 6 << "out" << 5;
            QTest::addRow("%s: fit returns to 15", kind) << widget << 22 << "fit" << 15;
            QTest::addRow("%s: unbounded set", kind) << widget << 40 << "none" << 40;
        }
    }
    void zoomStepsInPixels()
    {
        QFETCH(bool, widget);
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, size);
        Table table = makeTable(widget);
        // A fresh table has its 15 pixel font although the default font is sized in points.
        QCOMPARE(table.zoom->zoomSize(), 15);
        if (start > 0)
            table.zoom->setZoomSize(start);
        const QSize iconBefore = table.view->iconSize();
        if (action == QLatin1String("in"))
            table.zoom->zoomIn();
        else if (action == QLatin1String("out"))
            table.zoom->zoomOut();
        else if (action == QLatin1String("fit"))
            table.zoom->fitToView();
        QCOMPARE(table.zoom->zoomSize(), size);
        QCOMPARE(table.view->font().pixelSize(), size);
        // The class icons follow every applied size; a refused step leaves them.
        if (size != start || start == 0)
            QCOMPARE(table.view->iconSize(), QSize(size, size));
        else
            QCOMPARE(table.view->iconSize(), iconBefore);
    }

    void zoomedRowsTakeTheHeightOfTheirContents_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("smallest") << TarnTableZoom::smallestSize;
        QTest::newRow("standard") << TarnTableZoom::standardSize;
        QTest::newRow("largest") << TarnTableZoom::largestSize;
    }
    void zoomedRowsTakeTheHeightOfTheirContents()
    {
        QFETCH(int, size);
        TarnTableView view;
        auto* model = new JivTableModel(&view);
        model->insertColumns(0, 2);
        QPixmap square(15, 15);
        square.fill(Qt::red);
        const auto addRow = [model, &square](int i) {
            auto* classItem = new JivModelItem(QStringLiteral("Lump %1").arg(i));
            classItem->setIcon(QIcon(square));
            model->insertRow({classItem, new JivModelItem(QStringLiteral("12.5 mm"))});
        };
        for (int i = 0; i < 3; ++i)
            addRow(i);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.zoom()->setZoomSize(size);
        // A row added after the zoom is as high as the others.
        addRow(3);
        const QList<int> zoomed{view.rowHeight(0), view.rowHeight(1), view.rowHeight(3)};
        view.resizeRowsToContents();
        QCOMPARE(zoomed, (QList<int>{view.rowHeight(0), view.rowHeight(1), view.rowHeight(3)}));
    }

    void emptyViewTextFollowsTheLastRowCheck()
    {
        TarnTableView view;
        view.resize(400, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.hasNoVisibleRow());
        QVERIFY(darkPixelsInTheMiddle(&view) > 20);
        auto* model = new JivTableModel(&view);
        model->insertColumns(0, 2);
        view.checkRowVisibilities();
        QVERIFY(view.hasNoVisibleRow());
        QVERIFY(darkPixelsInTheMiddle(&view) > 20);
        model->insertRow({new JivModelItem(QStringLiteral("a")), new JivModelItem(QStringLiteral("b"))});
        // Rows alone do not clear the flag: only the owner's check does.
        QVERIFY(view.hasNoVisibleRow());
        view.checkRowVisibilities();
        QVERIFY(!view.hasNoVisibleRow());
        view.setRowHidden(0, true);
        view.checkRowVisibilities();
        QVERIFY(view.hasNoVisibleRow());
        view.setRowHidden(0, false);
        view.checkRowVisibilities();
        QCOMPARE(darkPixelsInTheMiddle(&view), 0);
        GuiScreenshot::save(&view, QStringLiteral("tarntableview-row"));
        // An emptied model keeps the flag of the last check: the text is back.
        model->clear();
        QVERIFY(!view.hasNoVisibleRow());
        QVERIFY(darkPixelsInTheMiddle(&view) > 20);
    }

    void emptyWidgetShowsItsText()
    {
        TarnTableWidget table;
        table.setColumnCount(2);
        table.resize(400, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QVERIFY(darkPixelsInTheMiddle(&table) > 20);
        GuiScreenshot::save(&table, QStringLiteral("tarntablewidget-empty"));
        table.setRowCount(1);
        table.setItem(0, 0, QStringLiteral(" "), QString(), QString());
        QCOMPARE(darkPixelsInTheMiddle(&table), 0);
    }

    void switchingAutoScrollOffIsAlwaysAnnounced_data()
    {
        QTest::addColumn<bool>("widget");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("announcements");
        // Hidden bar: only the view's own announcement. Visible bar that was on: the bar
        // announces too.
        QTest::newRow("view, hidden bar") << false << false << 1;
        QTest::newRow("widget, hidden bar") << true << false << 1;
        QTest::newRow("view, visible bar") << false << true << 2;
    }
    void switchingAutoScrollOffIsAlwaysAnnounced()
    {
        QFETCH(bool, widget);
        QFETCH(bool, visible);
        QFETCH(int, announcements);
        Table table = makeTable(widget);
        QTableView* view = table.view.get();
        if (visible) {
            auto* model = new JivTableModel(view);
            model->insertColumns(0, 1);
            for (int i = 0; i < 200; ++i)
                model->insertRow({new JivModelItem(QString::number(i))});
            view->verticalScrollBar()->show();
            view->resize(200, 100);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
            QVERIFY(view->verticalScrollBar()->isVisible());
        }
        QSignalSpy spy(table.zoom, &TarnTableZoom::autoScrollStateChanged);
        table.zoom->setAutoScrollState(false);
        QCOMPARE(spy.count(), announcements);
        for (const QList<QVariant>& call : std::as_const(spy))
            QCOMPARE(call.at(0).toBool(), false);
        auto* bar = qobject_cast<TarnScrollBar*>(view->verticalScrollBar());
        QVERIFY(bar);
        QVERIFY(!bar->autoScrollState());
    }

    void placeholderIsGreyAndNeverTheValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("emptyText");
        QTest::addColumn<QString>("later");     // given to setItemText
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("grey");
        QTest::newRow("empty shows placeholder") << "" << "Click to set" << "-" << "Click to set" << "" << true;
        QTest::newRow("text replaces placeholder") << "" << "Click to set" << "LOT7" << "LOT7" << "LOT7" << false;
        QTest::newRow("empty brings it back") << "LOT7" << "Click to set" << "" << "Click to set" << "" << true;
        QTest::newRow("no placeholder keeps text") << "LOT7" << "" << "" << "LOT7" << "LOT7" << false;
    }
    void placeholderIsGreyAndNeverTheValue()
    {
        QFETCH(QString, text);
        QFETCH(QString, emptyText);
        QFETCH(QString, later);
        QFETCH(QString, shown);
        QFETCH(QString, value);
        QFETCH(bool, grey);
        TarnTableWidget table;
        table.setRowCount(1);
        table.setColumnCount(1);
        table.setItem(0, 0, text, emptyText, QString());
        auto* item = dynamic_cast<TarnTableWidgetItem*>(table.item(0, 0));
        QVERIFY(item);
        if (later != QLatin1String("-"))
            item->setItemText(later);
        QCOMPARE(item->text(), shown);
        QCOMPARE(item->itemText(), value);
        const QVariant foreground = item->data(Qt::ForegroundRole);
        if (grey)
            QCOMPARE(foreground.value<QBrush>().color(), QColor(0x88, 0x88, 0x88));
        else
            // The foreground the item was made with: none, so the style's text colour.
            QVERIFY(!foreground.isValid());
    }

    void acknowledgementColoursTheRowAndRestores()
    {
        TarnTableWidget table;
        table.setRowCount(1);
        table.setColumnCount(3);
        for (int column = 0; column < 3; ++column)
            table.setItem(0, column, QStringLiteral("x"), QString(), QString());
        auto cell = [&](int column) { return dynamic_cast<TarnTableWidgetItem*>(table.item(0, column)); };
        table.setRowAcknowledgementState(0, Tarn::NotAcknowledged);
        for (int column = 0; column < 3; ++column) {
            QCOMPARE(cell(column)->acknowledgementState(), Tarn::NotAcknowledged);
            QCOMPARE(cell(column)->background().color(), TarnGui::needsAcknowledgementColor());
        }
        table.setRowAcknowledgementState(0, Tarn::Acknowledged);
        QCOMPARE(cell(2)->background().color(), TarnGui::acknowledgedColor());
        table.setRowAcknowledgementState(0, Tarn::AcknowledgementNotRequired);
        for (int column = 0; column < 3; ++column)
            QVERIFY(!cell(column)->data(Qt::BackgroundRole).isValid());
        // A value outside the states changes no colour.
        table.setRowAcknowledgementState(0, Tarn::NotAcknowledged);
        cell(1)->setAcknowledgementState(static_cast<Tarn::AcknowledgementState>(7));
        QCOMPARE(cell(1)->background().color(), TarnGui::needsAcknowledgementColor());
    }

    // Columns get what their title and cells need and share the rest, so that a short
    // column leaves a long one its room; below their needs the widest gives way first, but
    // never below its title.
    void columnsTakeWhatTheirTextsNeedAndShareTheRest()
    {
        TarnTableWidget table;
        table.setRowCount(2);
        table.setColumnCount(3);
        table.setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Time"), QStringLiteral("Acknowledgement")});
        for (int row = 0; row < 2; ++row) {
            table.setItem(row, 0, QStringLiteral("1"), QString(), QString());
            table.setItem(row, 1, QStringLiteral("27/12/2026 09:04:50"), QString(), QString());
            table.setItem(row, 2, QStringLiteral("Not required"), QString(), QString());
        }
        QHeaderView* header = table.horizontalHeader();
        const QFontMetrics headerFont(header->font());
        const QFontMetrics cellFont(table.font());
        auto sections = [&] {
            return QList<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2)};
        };

        table.resize(700, 200);
        table.show();
        QTRY_VERIFY(header->sectionSize(1) > cellFont.horizontalAdvance(QStringLiteral("27/12/2026 09:04:50")));
        QVERIFY(header->sectionSize(2) > headerFont.horizontalAdvance(QStringLiteral("Acknowledgement")));
        QVERIFY2(header->sectionSize(0) < header->sectionSize(1), qPrintable(QDebug::toString(sections())));
        // The spare width goes out evenly: the differences between columns are their needs'.
        const int spareOfX = header->sectionSize(0) - header->sectionSizeHint(0);
        QVERIFY(spareOfX > 50);

        // A little too narrow: only the widest column is cut, the others keep their texts
        // (shrinking every column alike had cut every cell of a live defect list).
        const QAbstractItemView* view = &table;
        QList<int> needs;
        for (int column = 0; column < 3; ++column)
            needs << qMax(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        const int widest = int(std::max_element(needs.cbegin(), needs.cend()) - needs.cbegin());
        const int frame = table.width() - table.viewport()->width();
        table.resize(needs[0] + needs[1] + needs[2] - 6 + frame, 200);
        QTRY_COMPARE(header->sectionSize(widest), needs[widest] - 6);
        for (int column = 0; column < 3; ++column) {
            if (column != widest)
                QCOMPARE(header->sectionSize(column), needs[column]);
        }

        // Far too narrow for the cells: whatever rows are on screen, no title is cut (a live
        // defect list's "Durchmesser" had been given a pixel less than its title), and the
        // cells share what the titles leave.
        QList<int> titles;
        for (int column = 0; column < 3; ++column)
            titles << header->sectionSizeHint(column);
        const int titlesWidth = titles[0] + titles[1] + titles[2];
        table.resize(titlesWidth + 20 + frame, 200);
        auto total = [&] { return header->sectionSize(0) + header->sectionSize(1) + header->sectionSize(2); };
        QTRY_VERIFY2(qAbs(total() - table.viewport()->width()) <= 3,
                     qPrintable(QDebug::toString(sections()) + QStringLiteral(" in ") + QString::number(table.viewport()->width())));
        for (int column = 0; column < 3; ++column)
            QVERIFY2(header->sectionSize(column) >= titles[column], qPrintable(QDebug::toString(sections())));
        // Narrower than the titles: each keeps its title and the view scrolls.
        table.resize(titlesWidth / 2 + frame, 200);
        QTRY_COMPARE(sections(), titles);
    }

    void rowNumbersHeaderIsAsWideAsQtMeasuresIt()
    {
        TarnTableView view;
        GrowingModel model;
        view.setModel(&model);
        view.resize(300, 400);
        view.show();
        // QHeaderView's own measure of the same rows in the same font.
        QHeaderView plain(Qt::Vertical);
        plain.setModel(&model);
        QHeaderView* header = view.verticalHeader();
        for (int rows : {3, 9, 10, 99, 150, 999, 1000, 1234, 100000}) {
            model.grow(rows);
            plain.setFont(header->font());
            QCOMPARE(header->sizeHint(), plain.sizeHint());
            if (rows == 99 || rows == 100000) {
                // The zoom gives the header the view's new font.
                view.zoom()->setZoomSize(rows == 99 ? 30 : TarnTableZoom::standardSize);
                plain.setFont(header->font());
                QCOMPARE(header->sizeHint(), plain.sizeHint());
            }
        }
        // The view lays the header out at that width.
        QCoreApplication::processEvents();
        QTRY_COMPARE(header->width(), qMax(header->minimumWidth(), plain.sizeHint().width()));
    }

    void colourNameGivesTheCellAnIcon()
    {
        TarnTableWidget table;
        table.setRowCount(1);
        table.setColumnCount(2);
        table.setItem(0, 0, QStringLiteral("Lump"), QString(), QStringLiteral("#c00"));
        table.setItem(0, 1, QStringLiteral("Hole"), QString(), QString());
        const QIcon icon = table.item(0, 0)->icon();
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.pixmap(15, 15).toImage().pixelColor(7, 7), QColor(0xcc, 0, 0));
        QVERIFY(table.item(0, 1)->icon().isNull());
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnTableView test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarntableview.moc"
