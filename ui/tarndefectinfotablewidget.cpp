/*
 * Shows the defects of one product as table rows and keeps them in step with what the product
 * gains and loses. Row i of the table model stands for record i of _defects, so insertions and
 * removals are made in both with the same range. setProduct() empties the table and loads the
 * product, addDefects() appends later defects, and checkData() drops the rows whose iterators
 * became invalid. createRow() fills seven cells from the defect; the eighth, the acknowledgement,
 * is filled afterwards by checkAcknowledgement(), which also runs when the application reports a
 * change of these states.
 */
#include "ui/tarndefectinfotablewidget.h"
#include "ui_tarndefectinfotablewidget.h"

#include "ui/tarntableview.h"
#include "gui/tarnapplication.h"
#include "gui/tarnguifunctions.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "platform/widgets/jivmodelitem.h"
#include "platform/widgets/jivtablemodel.h"

#include <QPixmap>
#include <algorithm>
#include <limits>

namespace {

TarnAbstractObservationModel* currentModel()
{
    TarnApplication* app = TarnApplication::instance();
    return app ? app->observationModel() : nullptr;
}

// The first entry of a string list role, or an empty text.
QString firstString(const TarnImageObservation* defect, int role)
{
    // A value of another type gives an empty text just as an empty list does; createRow() then
    // puts its default name or colour.
    const JivVariant value = defect->data(role);
    if (value.type() != JivVariant::StringList)
        return QString();
    const QStringList list = value.value<QStringList>();
    return list.isEmpty() ? QString() : list.first();
}

double doubleOrZero(const TarnImageObservation* defect, int role)
{
    const JivVariant value = defect->data(role);
    return value.type() == JivVariant::Double ? value.value<double>() : 0.0;
}

const QBrush notAcknowledgedText(QColor(0xbb, 0x00, 0x00));
const QBrush acknowledgedText(QColor(0x00, 0xbb, 0x00));

} // namespace

TarnDefectInfoTableWidget::TarnDefectInfoTableWidget(QWidget* parent)
    : QFrame(parent), _ui(new Ui::DefectInfoTableWidget)
{
    _ui->setupUi(this);
    init();
}

TarnDefectInfoTableWidget::~TarnDefectInfoTableWidget()
{
    // clearProduct() still works on the table model and the view, so it has to run before the two
    // deletes below.
    clearProduct();
    delete _pTableModel;
    delete _ui;
}

TarnTableView* TarnDefectInfoTableWidget::tableView() const
{
    return _ui->_pTableView;
}

TarnDefectIterator TarnDefectInfoTableWidget::defect(int row) const
{
    return row >= 0 && row < _defects.size() ? _defects.at(row)->it : TarnDefectIterator();
}

void TarnDefectInfoTableWidget::init()
{
    if (TarnApplication* app = TarnApplication::instance())
        connect(app, &TarnApplication::outputAcknowledgementStateChanged, this,
                &TarnDefectInfoTableWidget::checkAcknowledgementStates);
    TarnImageControlFrame* tools = _ui->_pImageControlFrame;
    for (TarnImageControlFrame::Button button :
         {TarnImageControlFrame::ActualSize, TarnImageControlFrame::SaveImage, TarnImageControlFrame::SaveSettings,
          TarnImageControlFrame::Mask, TarnImageControlFrame::Grid, TarnImageControlFrame::FitToView})
        tools->setButtonVisible(button, false);
    connect(tools, &TarnImageControlFrame::zoomInClicked, _ui->_pTableView, &TarnTableView::zoomIn);
    connect(tools, &TarnImageControlFrame::zoomOutClicked, _ui->_pTableView, &TarnTableView::zoomOut);
    connect(_ui->_pTableView, &TarnTableView::clicked, this, &TarnDefectInfoTableWidget::rowClicked);
    connect(_ui->_pTableView, &TarnTableView::autoScrollStateChanged, this,
            &TarnDefectInfoTableWidget::autoScrollStateChanged);
    // The model becomes the view's model, and the view connects its own row and data
    // slots to it there: connecting them again would handle every row twice.
    _pTableModel = new JivTableModel(_ui->_pTableView);
    // The columns come first and the titles follow in the order of the Column enum; createRow()
    // appends its cells in that order too, so a new column has to be added in all three places.
    _pTableModel->insertColumns(0, ColumnCount);
    _pTableModel->setHeaderTitles({tr("Class"), tr("Time"), tr("X"), tr("Y"), tr("Area"), tr("Diameter"),
                                   tr("Output"), tr("Acknowledgement")});
}

QIcon TarnDefectInfoTableWidget::createIcon(const QString& colorName)
{
    auto found = _icons.constFind(colorName);
    if (found != _icons.constEnd())
        return *found;
    QPixmap square(15, 15);
    square.fill(QColor::fromString(colorName));
    return *_icons.insert(colorName, QIcon(square));
}

QString TarnDefectInfoTableWidget::timeText(const QDateTime& time)
{
    // Defects come dozens a second and the text shows no fraction of a second: the local
    // time and the locale's formatting are worked out once per second.
    const qint64 second = time.isValid() ? time.toMSecsSinceEpoch() / 1000 : std::numeric_limits<qint64>::min();
    // The times 5100 ms and 5900 ms both divide to second 5 and share one text. An invalid time
    // gets the lowest qint64 as its key, which no valid time reaches. The test for a null text
    // makes the first call format even when its second equals the starting value 0.
    if (second != _iTextSecond || _strTimeText.isNull()) {
        _iTextSecond = second;
        _strTimeText = Tarn::dateTimeToString(time);
    }
    return _strTimeText;
}

QList<JivModelItem*> TarnDefectInfoTableWidget::createRow(const TarnDefectIterator& it)
{
    const TarnImageObservation* defect = it.operator->();
    QList<JivModelItem*> row;
    row.reserve(ColumnCount);
    // A defect that is gone still gets a full row of empty cells, so that the rows keep matching
    // _defects until checkData() removes it.
    if (!defect) {
        for (int column = 0; column < ColumnCount; ++column)
            row.append(new JivModelItem);
        return row;
    }
    QString name = firstString(defect, Tarn::DefectClassNamesRole);
    if (name.isEmpty())
        name = tr("Undefined");
    QString color = firstString(defect, Tarn::DefectClassColorsRole);
    if (color.isEmpty())
        color = QStringLiteral("#777");
    auto* classItem = new JivModelItem(name);
    classItem->setIcon(createIcon(color));
    row.append(classItem);
    row.append(new JivModelItem(timeText(defect->time())));
    row.append(new JivModelItem(Tarn::lengthToString(defect->mmX(), -1)));
    row.append(new JivModelItem(Tarn::lengthToString(defect->mmY(), -1)));
    row.append(new JivModelItem(Tarn::areaToString(doubleOrZero(defect, Tarn::DefectAreaRole))));
    row.append(new JivModelItem(Tarn::lengthToString(doubleOrZero(defect, Tarn::DefectDiameterRole), -1)));
    const JivVariant outputs = defect->data(Tarn::DefectOutputsTextRole);
    row.append(new JivModelItem(outputs.type() == JivVariant::String ? outputs.value<QString>() : tr("No output")));
    // Left empty here: checkAcknowledgement() writes this cell by row number and so needs the row
    // in the model first.
    row.append(new JivModelItem);
    return row;
}

void TarnDefectInfoTableWidget::setProduct(TarnProductIterator product, bool lock)
{
    // Cleared before the checks, so an invalid product or a missing model leaves an empty table;
    // passing an invalid iterator is thus a way to empty it.
    clearProduct();
    TarnAbstractObservationModel* model = currentModel();
    if (!model || !product.isValid())
        return;
    TarnDefectIterator d = model->firstDefect(product->productId());
    const int most = model->property("maxDefectsPerProduct").toInt();
    // Only memory is set aside here: a limit of 500 and 12 defects reserve 12 places, and a limit
    // of 0 reserves none. The loop below takes every defect whatever the limit says.
    _defects.reserve(qMax(0, qMin(most, product->defectCount())));
    for (; d.isValid(); ++d)
        _defects.append(new TarnDummyDefect{d});
    if (!_defects.isEmpty()) {
        // Three defects are announced as rows 0 to 2. An empty list is skipped, since its last row
        // would be -1.
        _pTableModel->beginInsertRows(0, int(_defects.size()) - 1);
        for (const TarnDummyDefect* entry : std::as_const(_defects))
            _pTableModel->insertRow(createRow(entry->it));
        _pTableModel->endInsertRows();
    }
    _currentProduct = product;
    checkStates();
    _ui->_pTableView->setAutoScrollState(lock);
}

void TarnDefectInfoTableWidget::setProduct(TarnProductIterator product)
{
    setProduct(product, false);
}

void TarnDefectInfoTableWidget::addDefects(TarnDefectIterator first)
{
    for (TarnDefectIterator it = first; it.isValid(); ++it)
        addDefect(it);
}

void TarnDefectInfoTableWidget::addDefect(const TarnDefectIterator& it)
{
    // Record and row are appended together, so the new one has the index size - 1 in both: with
    // four records before, the fifth is row 4.
    _defects.append(new TarnDummyDefect{it});
    _pTableModel->insertRow(createRow(it));
    checkAcknowledgement(int(_defects.size()) - 1);
    _ui->_pTableView->checkRowVisibilities();
}

void TarnDefectInfoTableWidget::checkAcknowledgement(int row)
{
    if (row < 0 || row >= _pTableModel->rowCount() || row >= _defects.size())
        return;
    const TarnDefectIterator& it = _defects.at(row)->it;
    TarnApplication* app = TarnApplication::instance();
    if (!app || !it.isValid())
        return;
    const Tarn::AcknowledgementState state = app->acknowledgementState(it);
    _pTableModel->setData(row, AcknowledgementColumn, TarnGui::acknowledgementText(state), Qt::DisplayRole);
    if (state == Tarn::NotAcknowledged)
        _pTableModel->setData(row, AcknowledgementColumn, notAcknowledgedText, Qt::ForegroundRole);
    else if (state == Tarn::Acknowledged)
        _pTableModel->setData(row, AcknowledgementColumn, acknowledgedText, Qt::ForegroundRole);
}

void TarnDefectInfoTableWidget::checkAcknowledgementStates()
{
    // The refresh must not change whether the table follows new rows, so the state is read first
    // and set again at the end.
    const bool autoScroll = _ui->_pTableView->autoScrollState();
    for (int row = 0; row < _defects.size(); ++row)
        checkAcknowledgement(row);
    _ui->_pTableView->setAutoScrollState(autoScroll);
}

void TarnDefectInfoTableWidget::checkStates()
{
    for (int row = 0; row < _defects.size(); ++row)
        checkAcknowledgement(row);
    _ui->_pTableView->checkRowVisibilities();
}

void TarnDefectInfoTableWidget::checkData()
{
    // A call that comes in while rows are being removed returns at once; a nested pass would shift
    // the indexes the outer loop still uses.
    if (_bBusy)
        return;
    _bBusy = true;
    const bool autoScroll = _ui->_pTableView->autoScrollState();
    // Released defects usually go from the front, but a product's defects may also be
    // dropped in the middle: every row whose defect went is removed, runs of them at once
    // so that a release of thousands costs a few model removals.
    for (int row = int(_defects.size()) - 1; row >= 0;) {
        // Going from the back leaves the lower indexes untouched by a removal. With rows 1, 2 and
        // 4 of six gone, row 4 is removed alone, then rows 1 and 2 as one run, and the old rows 0,
        // 3 and 5 remain.
        if (_defects.at(row)->it.isValid()) {
            --row;
            continue;
        }
        int first = row;
        while (first > 0 && !_defects.at(first - 1)->it.isValid())
            --first;
        for (int i = first; i <= row; ++i)
            delete _defects.at(i);
        _defects.remove(first, row - first + 1);
        _pTableModel->removeRows(first, row - first + 1);
        row = first - 1;
    }
    _bBusy = false;
    _ui->_pTableView->setAutoScrollState(autoScroll);
}

void TarnDefectInfoTableWidget::rowClicked(const QModelIndex& index)
{
    const int row = index.row();
    // A click can hit a row whose defect was released before checkData() removed it; such a click
    // is dropped.
    if (row < 0 || row >= _defects.size() || !_defects.at(row)->it.isValid())
        return;
    emit defectClicked(_defects.at(row)->it);
}

void TarnDefectInfoTableWidget::setLockState(bool state)
{
    _ui->_pTableView->setAutoScrollState(state);
}

void TarnDefectInfoTableWidget::clearDefects()
{
    // Newest first: the model finds the iterators it lets go of at the back of its registry.
    for (qsizetype i = _defects.size() - 1; i >= 0; --i)
        delete _defects.at(i);
    _defects.clear();
}

void TarnDefectInfoTableWidget::clearProduct()
{
    clearDefects();
    _pTableModel->clear();
    _ui->_pTableView->reset();
    _currentProduct = TarnProductIterator();
}
