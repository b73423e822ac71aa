/*
 * Shows one defect as a tile with its class name, class colours, age, diameter and picture. Name
 * and colours are taken once at construction; picture and diameter are set by updateLabels(), at
 * each resize and again when the image reader reports that an awaited picture has arrived. The
 * model can release the defect during the tile's life, so the iterator is checked before the
 * defect is read.
 */
#include "gui/tarndefectwidget.h"

#include "gui/tarnapplication.h"
#include "gui/tarndefectimagereader.h"
#include "gui/tarnguifunctions.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "core/tarnunits.h"
#include "platform/core/jivexception.h"

#include "ui_tarndefectwidget.h"

#include <QPainter>
#include <algorithm>
#include <climits>
#include <QPropertyAnimation>
#include <QStyle>

TarnDefectWidget::TarnDefectWidget(const TarnDefectIterator& defect, QWidget* parent)
    : TarnAbstractDefectWidget(parent)
    , _ui(new Ui::DefectWidget)
    , _defect(defect)
{
    _ui->setupUi(this);
    QStringList names;
    QStringList colors;
    if (_defect.isValid()) {
        names = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassNamesRole);
        colors = TarnGui::stringListData(*_defect.operator->(), Tarn::DefectClassColorsRole);
    }
    _ui->_pTitleLabel->setText(names.isEmpty() ? tr("Undefined") : names.first());
    if (colors.isEmpty())
        colors.append(QStringLiteral("#777"));
    for (const QString& color : std::as_const(colors)) {
        auto* box = new QFrame;
        box->setStyleSheet(QStringLiteral("background: %1").arg(color));
        box->setObjectName(QStringLiteral("colorBox"));
        _ui->_pColorBoxLayout->addWidget(box);
    }
    updateTime(QDateTime::currentDateTimeUtc());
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
        // Made on first use with the tile as target but without a parent, which is why the
        // destructor has to delete it.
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
    // Style sheet rules that test a property are not evaluated again when its value changes;
    // unpolish and polish make the style apply them anew.
    style()->unpolish(this);
    style()->polish(this);
}

void TarnDefectWidget::updateTime(const QDateTime& current)
{
    if (!_defect.isValid())
        return;
    // timeName() takes an int, so a span beyond its range, about 68 years, is held at the limit
    // instead of wrapping around.
    const qint64 seconds = _defect->time().secsTo(current);
    _ui->_pTimeLabel->setText(TarnApplication::instance()->timeName(int(std::clamp<qint64>(seconds, INT_MIN, INT_MAX))));
}

void TarnDefectWidget::paintEvent(QPaintEvent* event)
{
    TarnAbstractDefectWidget::paintEvent(event);
    if (_iBrightness >= 255)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A black veil whose opacity is what brightness lacks to 255: brightness 155 gives alpha 100.
    // Child widgets paint after their parent and so lie above it, which is why setBrightness()
    // also passes the value to the image label.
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
    // A defect released by the model keeps what its tile showed.
    if (!_defect.isValid())
        return;
    QImage image;
    TarnDefectImageReader* reader = TarnDefectImageReader::instance();
    if (reader && reader->prepare(_defect)) {
        try {
            image = _defect->toQImage(true);
        } catch (const JivException&) {
            // A region of interest that does not fit its picture: shown as no picture.
            image = QImage();
        }
        // The connection lasts only while a picture is awaited, and the flag keeps it single: a
        // second connect at the next resize would make each signal call the slot twice.
        if (_bWaitingForImage) {
            _bWaitingForImage = false;
            disconnect(reader, &TarnDefectImageReader::imageRead, this, nullptr);
        }
    } else if (reader && !_bWaitingForImage) {
        _bWaitingForImage = true;
        connect(reader, &TarnDefectImageReader::imageRead, this, &TarnDefectWidget::imageRead);
    }
    // Also reached while waiting, with a null image, so the diameter shows before the picture
    // does.
    _ui->_pImageLabel->updateImage(image, QSizeF(_defect->xResolution(), _defect->yResolution()));
    _ui->_pDiameterLabel->setTextFormat(Qt::RichText);
    _ui->_pDiameterLabel->setText(
        Tarn::lengthToString(TarnGui::doubleData(*_defect.operator->(), Tarn::DefectDiameterRole), -1));
}

void TarnDefectWidget::imageRead(const QString&, bool ok)
{
    // The signal may concern another tile's picture, so the defect itself is asked whether its own
    // is still pending. After a failed read the tile goes on waiting.
    if (ok && _defect.isValid() && !_defect->hasPendingImage())
        updateLabels();
}

void TarnDefectWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The iterator is sent as it is, even after the model released the defect, so a receiver has
    // to check it.
    emit clicked(_defect);
}
