#include "gui/views/tarndefectwidget.h"

#include "gui/application/tarnclasscatalogue.h"
#include "gui/views/tarndefectimagereader.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "core/tarnunits.h"
#include "platform/core/jivexception.h"

#include "ui_tarndefectwidget.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <cmath>
#include <QPropertyAnimation>
#include <QStyle>
#include <QEvent>

namespace {

// The width a label's text takes, rounded up as the label lays it out.
int widthOf(const QLabel* label, const QString& text)
{
    return int(std::ceil(QFontMetricsF(label->font()).horizontalAdvance(text)));
}

// The text, or as much of it as room gives with an ellipsis.
QString fitted(const QLabel* label, const QString& text, int room)
{
    return widthOf(label, text) <= room ? text : label->fontMetrics().elidedText(text, Qt::ElideRight, room);
}

// A caption and its value on one row of the given width. The value keeps its whole text
// while it can and the caption gives way first, since the figure is what the operator
// reads; only what does not fit is elided, and then the whole row is the tooltip. The
// layout itself would squeeze the wider label, whichever that is, and cut its text.
void fitRow(QLabel* caption, const QString& captionText, QLabel* value, const QString& valueText, int width,
            int spacing)
{
    caption->ensurePolished();
    value->ensurePolished();
    const int room = width - spacing;
    int valueRoom = widthOf(value, valueText);
    int captionRoom = widthOf(caption, captionText);
    if (captionRoom + valueRoom > room) {
        // The caption keeps at least its ellipsis: a figure never stands without a sign of what it is.
        valueRoom = std::clamp(room - widthOf(caption, QString(QChar(0x2026))), 0, valueRoom);
        captionRoom = std::max(0, room - valueRoom);
    }
    const QString shownCaption = fitted(caption, captionText, captionRoom);
    const QString shownValue = fitted(value, valueText, valueRoom);
    caption->setText(shownCaption);
    value->setText(shownValue);
    const bool whole = shownCaption == captionText && shownValue == valueText;
    const QString tip = whole ? QString() : captionText + QLatin1Char(' ') + valueText;
    caption->setToolTip(tip);
    value->setToolTip(tip);
}

} // namespace

TarnDefectWidget::TarnDefectWidget(const TarnDefectIterator& defect, QWidget* parent)
    : TarnAbstractDefectWidget(parent)
    , _ui(new Ui::DefectWidget)
    , _defect(defect)
{
    _ui->setupUi(this);
    _diameterCaption = _ui->_pDiameterNameLabel->text();
    _timeCaption = _ui->_pTimeNameLabel->text();
    _diameterText = _ui->_pDiameterLabel->text();
    takeDefect();
    // Fitted once the tile has its size: the resize event of its first show fits every
    // row, and fitting them to the size a tile has before it is placed would be lost work.
}

void TarnDefectWidget::takeDefect()
{
    QStringList names;
    QStringList colors;
    if (_defect.isValid()) {
        names = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassNamesRole);
        colors = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassColorsRole);
    }
    // Without classes the stored "Undefined" is in the language of the defect's arrival.
    _bUndefinedTitle =
        names.isEmpty() || (_defect.isValid() && TarnClassCatalogue::isDecoratedUnclassified(*_defect.operator->()));
    _title = _bUndefinedTitle ? tr("Undefined") : names.first();
    _ui->_pTitleLabel->setText(_title);
    if (colors.isEmpty())
        colors.append(QStringLiteral("#777"));
    // A tile that takes another defect keeps the boxes it has and sets only the colours
    // that differ: a style sheet set anew re-polishes its box.
    QList<QFrame*> boxes = _ui->_pColorBoxFrame->findChildren<QFrame*>(QStringLiteral("colorBox"));
    while (boxes.size() > colors.size())
        delete boxes.takeLast();
    for (qsizetype i = 0; i < colors.size(); ++i) {
        const QString sheet = QStringLiteral("background: %1").arg(colors.at(i));
        if (i < boxes.size()) {
            if (boxes.at(i)->styleSheet() != sheet)
                boxes.at(i)->setStyleSheet(sheet);
            continue;
        }
        auto* box = new QFrame;
        box->setStyleSheet(sheet);
        box->setObjectName(QStringLiteral("colorBox"));
        _ui->_pColorBoxLayout->addWidget(box);
    }
    takeTime(QDateTime::currentDateTimeUtc());
}

void TarnDefectWidget::setDefect(const TarnDefectIterator& defect)
{
    stopFollowing();
    setBrightness(255);
    _defect = defect;
    takeDefect();
    // The size it keeps brings no resize event, so the picture and the rows follow here.
    updateLabels();
}

void TarnDefectWidget::stopFollowing()
{
    if (_pAnimation)
        _pAnimation->stop();
    if (_bWaitingForImage) {
        _bWaitingForImage = false;
        if (TarnDefectImageReader* reader = TarnDefectImageReader::instance())
            disconnect(reader, &TarnDefectImageReader::imageRead, this, nullptr);
    }
}

TarnDefectWidget::~TarnDefectWidget()
{
    if (_pAnimation)
        _pAnimation->stop();
    delete _pAnimation;
    delete _ui;
}

TarnDefectLabel* TarnDefectWidget::imageLabel() const
{
    return _ui->_pImageLabel;
}

void TarnDefectWidget::setBrightness(int value)
{
    _iBrightness = value;
    _ui->_pImageLabel->setBrightness(value);
    update();
}

void TarnDefectWidget::setBrightness(int value, bool animate)
{
    if (!animate) {
        setBrightness(value);
        return;
    }
    if (!_pAnimation) {
        _pAnimation = new QPropertyAnimation(this, "brightness");
        _pAnimation->setDuration(200);
        _pAnimation->setLoopCount(1);
    }
    // A running animation takes the new goal on its way instead of starting over.
    _pAnimation->setStartValue(_iBrightness);
    _pAnimation->setEndValue(value);
    if (_pAnimation->state() != QAbstractAnimation::Running)
        _pAnimation->start();
}

bool TarnDefectWidget::drawMask() const
{
    return _ui->_pImageLabel->drawMask();
}

void TarnDefectWidget::setDrawMask(bool draw)
{
    _ui->_pImageLabel->setDrawMask(draw);
}

void TarnDefectWidget::setAcknowledgementState(int state)
{
    if (state == _iAcknowledgementState)
        return;
    _iAcknowledgementState = state;
    style()->unpolish(this);
    style()->polish(this);
}

void TarnDefectWidget::updateTime(const QDateTime& current)
{
    if (!_defect.isValid())
        return;
    takeTime(current);
    fitRows();
}

void TarnDefectWidget::takeTime(const QDateTime& current)
{
    if (!_defect.isValid())
        return;
    _timeShownAt = current;
    const qint64 seconds = _defect->time().secsTo(current);
    _timeText = TarnGui::timeName(int(std::clamp<qint64>(seconds, INT_MIN, INT_MAX)));
}

void TarnDefectWidget::fitRows()
{
    const int width = contentsRect().marginsRemoved(_ui->verticalLayout->contentsMargins()).width();
    _ui->_pColorBoxFrame->ensurePolished();
    for (QWidget* box : _ui->_pColorBoxFrame->findChildren<QWidget*>())
        box->ensurePolished();
    _ui->_pTitleLabel->ensurePolished();
    const QString title = fitted(_ui->_pTitleLabel, _title,
                                 width - _ui->_pColorBoxFrame->sizeHint().width() - _ui->horizontalLayout->spacing());
    _ui->_pTitleLabel->setText(title);
    _ui->_pTitleLabel->setToolTip(title == _title ? QString() : _title);
    fitRow(_ui->_pDiameterNameLabel, _diameterCaption, _ui->_pDiameterLabel, _diameterText, width,
           _ui->horizontalLayout_4->spacing());
    fitRow(_ui->_pTimeNameLabel, _timeCaption, _ui->_pTimeLabel, _timeText, width, _ui->horizontalLayout_3->spacing());
}

void TarnDefectWidget::paintEvent(QPaintEvent* event)
{
    TarnAbstractDefectWidget::paintEvent(event);
    if (_iBrightness >= 255)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 255 - _iBrightness));
    painter.drawRoundedRect(QRect(1, 1, width() - 2, height() - 2), 8, 8, Qt::AbsoluteSize);
}

void TarnDefectWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLabels();
}

void TarnDefectWidget::updateLabels()
{
    // A defect released by the model keeps what its tile showed, fitted to the tile's size.
    if (!_defect.isValid()) {
        fitRows();
        return;
    }
    QImage image;
    TarnDefectImageReader* reader = TarnDefectImageReader::instance();
    if (reader && reader->prepare(_defect)) {
        try {
            image = _defect->toQImage(true);
        } catch (const JivException&) {
            // A region of interest that does not fit its picture: shown as no picture.
            image = QImage();
        }
        if (_bWaitingForImage) {
            _bWaitingForImage = false;
            disconnect(reader, &TarnDefectImageReader::imageRead, this, nullptr);
        }
    } else if (reader && !_bWaitingForImage) {
        _bWaitingForImage = true;
        connect(reader, &TarnDefectImageReader::imageRead, this, &TarnDefectWidget::imageRead);
    }
    _ui->_pImageLabel->updateImage(image, QSizeF(_defect->xResolution(), _defect->yResolution()));
    _ui->_pDiameterLabel->setTextFormat(Qt::RichText);
    _diameterText = Tarn::lengthToString(TarnGui::doubleData(*_defect.operator->(), Tarn::DefectDiameterRole), -1);
    fitRows();
}

void TarnDefectWidget::imageRead(const QString&, bool ok)
{
    if (ok && _defect.isValid() && !_defect->hasPendingImage())
        updateLabels();
}

void TarnDefectWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    emit clicked(_defect);
}

void TarnDefectWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    TarnAbstractDefectWidget::changeEvent(event);
}

void TarnDefectWidget::retranslate()
{
    _ui->retranslateUi(this);
    _diameterCaption = _ui->_pDiameterNameLabel->text();
    _timeCaption = _ui->_pTimeNameLabel->text();
    if (_bUndefinedTitle)
        _title = tr("Undefined");
    if (_defect.isValid() && _timeShownAt.isValid())
        updateTime(_timeShownAt);
    else
        fitRows();
}
