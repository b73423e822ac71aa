/*
 * TarnExportThread: writes product reports (a CSV file, a PDF page, a printed page, or
 * any of them) in a thread of its own, so that the client's screens stay responsive.
 *
 * Requests: startExport() (manual, refused while a run is going on: the operator sees
 * the running export) and productFinished() (automatic, once per automatic setting the
 * application hands down with setAutomaticSettings(); appended to a running export so
 * that no finished product is missed).
 * Both run in the GUI thread and take a snapshot of each product there (see
 * TarnProductReport): the thread never reads the observation model.
 *
 * Model: the one of the current connection, handed down by the application
 * (setObservationModel(), held through a guarded pointer): the products of a manual request
 * are read from it, and each of its finished products is a request for the automatic
 * settings. Without a model there is no automatic request.
 *
 * Life cycle: owned by TarnApplication, which calls finish() before it ends: the pair
 * being written may complete for a short while, then it is aborted. Pairs are worked from the
 * end of the queue; a stop finishes the current pair (its files complete), an abort
 * leaves it within a few hundred milliseconds even inside a product of any size: the
 * file being written is removed and an unfinished page is never printed, so no half
 * report stays (files of that pair already complete do).
 *
 * Files: directory/[name_]code.csv and .pdf (a setting without a directory: the folder of
 * the operator's saved pictures, TarnGui::imageSaveDirectory()), never overwriting (numbered suffixes); the
 * code part of the name is made safe, so that no product code leaves the folder.
 *
 * Printing goes to the default printer. A file that cannot be written and a page that the
 * print system does not take (no printer, a stopped queue, one that refuses jobs) are
 * reported through exportError; the run goes on with the next output and pair.
 *
 * Thread safety: the queue is guarded by a mutex, the running flag is atomic; the
 * signals are emitted from the export thread.
 */
#ifndef TARNEXPORTTHREAD_H
#define TARNEXPORTTHREAD_H

#include "gui/export/tarnexportsettings.h"
#include "gui/application/tarngui_global.h"
#include "gui/models/tarnproductiterator.h"
#include "gui/export/tarnproductreport.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QPointer>
#include <QThread>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <mutex>

class QPrinter;
class TarnAbstractObservationModel;

class TARNGUI_EXPORT TarnExportThread : public QThread
{
    Q_OBJECT

public:
    explicit TarnExportThread(QObject* parent = nullptr);
    ~TarnExportThread() override;

    void startExport(const QList<QPair<TarnProductIterator, TarnExportSettings>>& pairs);
    void startExport(const QList<TarnProductIterator>& products, const TarnExportSettings& settings);
    // The same request with the products already taken out of the model.
    void startExport(const QList<QPair<TarnProductReport, TarnExportSettings>>& reports);
    // GUI thread.
    void setObservationModel(TarnAbstractObservationModel* model);
    // The settings productFinished() works (those of them that are automatic); GUI thread.
    void setAutomaticSettings(const QList<TarnExportSettings>& settings);
    void stopExport() { _bRunning = false; }
    // Stops inside the current pair as well; does not wait.
    void abortExport();
    // Stops, lets the pair being written complete for at most graceMilliseconds, then
    // aborts it; returns when the thread has ended.
    void finish(int graceMilliseconds);

    static QString createUniqueName(const QString& baseName, const QString& extension);
    // The product code as a file-name part: separators, "..", control and reserved
    // characters become "_".
    static QString safeFileNamePart(const QString& code);
    // A CSV field, quoted when it holds ";", a double quote or a line break.
    static QString csvField(const QString& text);

signals:
    void exportStateChanged(bool state);
    void exportError(QString msg);
    void exportProgress(int progress);

public slots:
    void productFinished();

protected:
    void run() override;

private:
    using Job = QPair<TarnProductReport, TarnExportSettings>;
    QList<Job> snapshot(const QList<QPair<TarnProductIterator, TarnExportSettings>>& pairs) const;
    void exportOne(const Job& job);
    void writeCsv(const QString& path, const Job& job, bool flipX, bool flipY);
    void writePage(const QString& baseName, const Job& job, bool savePdf, bool print, bool flipX, bool flipY);
    static void setUpPage(QPrinter& printer);
    // Prints one page on the default printer with paint(); empty when the print system
    // took it, else why not.
    static QString printPage(const std::function<bool(QPrinter&)>& paint);

    std::atomic<bool> _bRunning{false};
    std::atomic<bool> _bAborted{false};
    std::mutex _mutex;
    QList<Job> _queue;
    QList<TarnExportSettings> _automatic;
    QPointer<TarnAbstractObservationModel> _pModel;
    int _iTotal = 0;
};

#endif // TARNEXPORTTHREAD_H
