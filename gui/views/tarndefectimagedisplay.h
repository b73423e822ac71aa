/*
 * TarnDefectImageDisplay: the full-size view of one defect, a modal frameless dialog. It shows
 * the picture with rulers on two sides, the defect pixels laid over it on request (red dark,
 * orange bright), and beside it the defect's time, age, acknowledgement state, outputs,
 * position, measurements and classes; the operator steps to the previous or next defect of
 * the model, zooms, switches the grid and saves the picture as a PNG file.
 *
 * Staying current: the age every second while a model is followed; the acknowledgement text
 * at every acknowledgementStateChanged() of the output acknowledgement; the browse buttons
 * at every change of the model. A picture that must first be read from the image store waits
 * at most the network time-out (TarnDefectImageReader); one still on its way is drawn when
 * it arrives.
 *
 * Model: followed through a guarded pointer; when the application deletes it at a lost
 * connection, the iterator turns invalid, browsing is disabled and the view keeps what it
 * showed until it is closed or given another defect.
 *
 * Services (set by the display's maker, held through guarded pointers): the output
 * acknowledgement (setOutputAcknowledgement(); without it no defect waits for one) and the
 * engine connection (setEngineConnection(): the clock of the age and of a saved picture's
 * name, and the pixel size before a defect gives its own; without it the local clock and
 * 1 x 1 mm). Saving a picture tells the operator how it went through textMessage().
 *
 * Life cycle: the client program makes one for the iterator of TarnApplication::showDefect(),
 * gives it the services and the model, and deletes it after closing; the display owns its viewport adapter and uninstalls it
 * first when it goes. Thread: GUI thread.
 */
#ifndef TARNDEFECTIMAGEDISPLAY_H
#define TARNDEFECTIMAGEDISPLAY_H

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/toolkit/tarndialog.h"
#include "gui/application/tarngui_global.h"
#include "core/tarn.h"
#include "platform/core/jivvariant.h"

#include <QList>
#include <QPointer>
#include <QTimer>

class JivMeasureBar;
class TarnClassLabel;
class TarnEngineConnection;
class TarnOutputAcknowledgement;
class TarnImageViewportAdapter;

namespace Ui {
class DefectImageDisplay;
}

class TARNGUI_EXPORT TarnDefectImageDisplay : public TarnDialog
{
    Q_OBJECT

public:
    explicit TarnDefectImageDisplay(TarnDefectIterator defect, QWidget* parent = nullptr);
    ~TarnDefectImageDisplay() override;

    void setObservationModel(TarnAbstractObservationModel* model);
    void setOutputAcknowledgement(TarnOutputAcknowledgement* acknowledgement);
    void setEngineConnection(TarnEngineConnection* connection);
    QString measurementToString(Tarn::ObservationDataRole role, TarnDefectIterator defect) const;

    TarnDefectIterator defect() const { return _defect; }
    bool showDefectMask() const { return _bShowMask; }
    // The coloured mask of the defect on show; invalid when it has none.
    JivVariant maskImage() const { return _maskImage; }
    TarnImageViewportAdapter* viewportAdapter() const { return _pAdapter; }

signals:
    // For the operator's message bar (severity 0 information, 1 warning; time in ms).
    void textMessage(const QString& message, int severity, int time);

public slots:
    void setDefect(TarnDefectIterator defect);
    void setShowDefectMask(bool para);
    void setShowGrid(bool para);

private slots:
    void nextImage();
    void previousImage();
    void checkBrowseButtonStates();
    void updateImage();
    void saveImage();
    void updateTime();
    void updateAcknowledgementState();

private:
    void step(int n);
    void updateClassLabels();
    void imageRead(const QString& address, bool ok);
    QDateTime currentDateTimeUtc() const;

    Ui::DefectImageDisplay* _ui;
    TarnImageViewportAdapter* _pAdapter = nullptr;
    JivVariant _maskImage;
    TarnDefectIterator _defect;
    QPointer<TarnAbstractObservationModel> _pModel;
    QPointer<TarnOutputAcknowledgement> _pAcknowledgement;
    QPointer<TarnEngineConnection> _pConnection;
    QTimer _refreshTimer;
    bool _bShowMask = false;
    JivMeasureBar* _pHorizontalRuler = nullptr;
    JivMeasureBar* _pVerticalRuler = nullptr;
    QList<TarnClassLabel*> _classLabels;
    bool _bWaitingForImage = false;
};

#endif // TARNDEFECTIMAGEDISPLAY_H
