/*
 * Writes product reports as CSV, PDF and printed pages in a thread of its own. Requests are turned
 * into jobs by snapshot(), put into _queue under _mutex and taken out one at a time by run(),
 * which passes each to exportOne and on to writeCsv and writePage. The model is touched only while
 * jobs are made; the worker uses the shared data in the job. _bRunning keeps the loop going and
 * _bAborted cuts short the job in hand, with unfinished files removed. Results and errors leave
 * the thread as signals.
 */
#include "gui/export/tarnexportthread.h"

#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/application/tarnguilog.h"
#include "gui/export/tarnprintqueue.h"
#include "gui/export/tarnproductreportimage.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "platform/core/jivdelay.h"
#include "platform/core/jivvariantconversions.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

TarnExportThread::TarnExportThread(QObject* parent) : QThread(parent) {}

TarnExportThread::~TarnExportThread()
{
    // The thread has ended (finish()), but QThread::wait() orders that through Qt's own
    // mutex, which the thread sanitizer does not see: run() left its last state under
    // _mutex, and taking it here orders that before the object is freed.
    std::lock_guard lock(_mutex);
}

// Must run in the thread that owns the model. It fills in the default folder, so each job carries
// all that the worker needs.
QList<TarnExportThread::Job> TarnExportThread::snapshot(
    const QList<QPair<TarnProductIterator, TarnExportSettings>>& pairs) const
{
    const TarnAbstractObservationModel* model = _pModel.data();
    QList<Job> jobs;
    jobs.reserve(pairs.size());
    for (const auto& pair : pairs) {
        TarnExportSettings settings = pair.second;
        // Read here, in the GUI thread.
        if (!settings.hasDirectory())
            settings.setDirectory(TarnGui::imageSaveDirectory());
        // Shared copies only: the defects are read in the export thread (resolve()).
        jobs.append(qMakePair(TarnProductReport::share(pair.first, model, settings.classes()), settings));
    }
    return jobs;
}

void TarnExportThread::startExport(const QList<QPair<TarnProductIterator, TarnExportSettings>>& pairs)
{
    if (_bRunning || pairs.isEmpty())
        return;
    startExport(snapshot(pairs));
}

// Replaces the queue, so it accepts a request only while no export runs; a request during a
// running export is dropped.
void TarnExportThread::startExport(const QList<QPair<TarnProductReport, TarnExportSettings>>& jobs)
{
    if (_bRunning || jobs.isEmpty())
        return;
    // run() clears the flag just before the thread ends: wait for that end, or start()
    // would be ignored and the request lost.
    wait();
    {
        // run() and productFinished use the queue and the total under the same lock, so the two
        // are changed together.
        QMutexLocker lock(&_mutex);
        _queue = jobs;
        _iTotal = int(jobs.size());
    }
    // Both flags must be set before start(): run() tests _bRunning first and would end at once,
    // and an old abort would stop the new export after its first job.
    _bAborted = false;
    _bRunning = true;
    start();
}

void TarnExportThread::startExport(const QList<TarnProductIterator>& products, const TarnExportSettings& settings)
{
    QList<QPair<TarnProductIterator, TarnExportSettings>> pairs;
    for (const TarnProductIterator& product : products)
        pairs.append(qMakePair(product, settings));
    startExport(pairs);
}

// Only sets flags and does not wait. The worker sees them between rows, while painting and between
// outputs, so it can go on for a moment after this returns.
void TarnExportThread::abortExport()
{
    _bAborted = true;
    _bRunning = false;
}

// Gives the thread the grace time to end by itself, then aborts the job in hand. The second wait
// has no limit, so the thread has ended when this returns.
void TarnExportThread::finish(int graceMilliseconds)
{
    stopExport();
    if (wait(QDeadlineTimer(graceMilliseconds)))
        return;
    abortExport();
    wait();
}

// Exports the product just finished with each automatic setting: three such settings make three
// jobs. They join a running export or start a new one.
void TarnExportThread::productFinished()
{
    if (!_pModel)
        return;
    QList<QPair<TarnProductIterator, TarnExportSettings>> pairs;
    for (const TarnExportSettings& settings : std::as_const(_automatic)) {
        if (settings.exportType() == TarnExportSettings::Automatic)
            pairs.append(qMakePair(_pModel->lastProduct(), settings));
    }
    if (pairs.isEmpty())
        return;
    {
        // A running export takes the finished product too, so none is missed.
        QMutexLocker lock(&_mutex);
        if (_bRunning && isRunning()) {
            // run() takes from the end, so jobs put in front come last: with A and B waiting and C
            // finished, the queue is C, A, B and is worked as B, A, C.
            _queue = snapshot(pairs) + _queue;
            _iTotal += int(pairs.size());
            return;
        }
    }
    // Called after the lock is released: startExport waits for the old thread, which itself needs
    // _mutex to end, and would wait forever with the lock held.
    startExport(pairs);
}

void TarnExportThread::setObservationModel(TarnAbstractObservationModel* model)
{
    // Without this a former model would go on starting exports when its products finish.
    if (_pModel)
        disconnect(_pModel.data(), nullptr, this, nullptr);
    _pModel = model;
    if (model)
        connect(model, &TarnAbstractObservationModel::productFinished, this, &TarnExportThread::productFinished);
}

void TarnExportThread::setAutomaticSettings(const QList<TarnExportSettings>& settings)
{
    _automatic = settings;
}

void TarnExportThread::run()
{
    emit exportStateChanged(true);
    int done = 0;
    while (_bRunning) {
        Job job;
        int total = 0;
        {
            QMutexLocker lock(&_mutex);
            if (_queue.isEmpty())
                break;
            // The job leaves the queue under the lock but is worked outside it, so productFinished
            // need not wait for a whole report to be written.
            job = _queue.takeLast();
            total = _iTotal;
        }
        // An invalid report gives no output but still counts as done, so the progress reaches its
        // end.
        if (job.first.valid) {
            job.first.resolve();
            exportOne(job);
        }
        // Checked before counting, so an aborted job does not report progress.
        if (_bAborted)
            break;
        ++done;
        // One of three jobs gives 33. The total is read anew for each job, so the value can fall
        // when products are added: 3 of 4 is 75, and with four more jobs the next is 4 of 8, or
        // 50.
        emit exportProgress(std::clamp(int(double(done) / total * 100), 0, 100));
        JivDelay::msleep(10);
    }
    {
        QMutexLocker lock(&_mutex);
        _bRunning = false;
    }
    // Sent after the flag is cleared, so a receiver that starts the next export on this signal is
    // not turned away.
    emit exportStateChanged(false);
}

// Tries the plain name first, then adds numbers from 2 on: with r.csv and r_2.csv present the
// result is r_3.csv. Each extension is tried by itself, so the CSV and PDF of one report can carry
// different numbers.
QString TarnExportThread::createUniqueName(const QString& baseName, const QString& extension)
{
    QString path = baseName + extension;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = baseName + QLatin1Char('_') + QString::number(n) + extension;
    return path;
}

QString TarnExportThread::safeFileNamePart(const QString& code)
{
    // Matches two dots in a row, path separators, characters that file systems reserve, and
    // control characters. Each match becomes one underscore: A/1..2 turns into A_1_2, while a
    // single dot stays.
    static const QRegularExpression unsafe(QStringLiteral("\\.\\.|[/\\\\:*?\"<>|\\x00-\\x1f\\x7f]"));
    QString part = code;
    part.replace(unsafe, QStringLiteral("_"));
    return part;
}

// Quotes a field only if it holds the separator, a quote or a line break. Inner quotes are
// doubled, so a"b is written as "a""b", and a reader sees one field.
QString TarnExportThread::csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void TarnExportThread::exportOne(const Job& job)
{
    const TarnExportSettings& s = job.second;
    const bool flipX = s.flag(TarnExportSettings::FlipX);
    const bool flipY = s.flag(TarnExportSettings::FlipY);
    const bool savePdf = s.flag(TarnExportSettings::SavePdf);
    const bool print = s.flag(TarnExportSettings::Print);
    QString prefix = s.name();
    if (!prefix.isEmpty())
        prefix = safeFileNamePart(prefix) + QLatin1Char('_');
    const QString directory = s.directory();
    // Name and product code are cleaned separately and the folder is used as it stands: name Daily
    // and code A/17 give Daily_A_17 in that folder.
    const QString baseName = directory + QLatin1Char('/') + prefix + safeFileNamePart(job.first.codeText);
    if (s.flag(TarnExportSettings::SaveCsv))
        writeCsv(createUniqueName(baseName, QStringLiteral(".csv")), job, flipX, flipY);
    // An abort during the CSV must not begin a page.
    if (_bAborted)
        return;
    if (savePdf || print)
        writePage(baseName, job, savePdf, print, flipX, flipY);
}

// Writes a block of product data, an empty line and then one row for each defect. A file that
// cannot be opened or fully written is reported by exportError; an abort removes the file without
// a message.
void TarnExportThread::writeCsv(const QString& path, const Job& job, bool flipX, bool flipY)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        emit exportError(tr("Could not write csv file %1.").arg(path));
        return;
    }
    const TarnProductReport& r = job.first;
    QTextStream out(&file);
    out << csvField(tr("Product code")) << ';' << csvField(r.codeText) << '\n';
    out << csvField(tr("Start time")) << ';' << Tarn::dateTimeToString(r.time) << '\n';
    out << csvField(tr("End time")) << ';' << Tarn::dateTimeToString(r.endTime) << '\n';
    out << csvField(tr("Defect count")) << ';' << r.defectCount << '\n';
    out << csvField(tr("Length")) << ';' << Tarn::lengthToString(r.length, -1) << "\n\n";
    out << csvField(tr("Defect class")) << ';' << csvField(tr("Time")) << ';' << csvField(tr("X (mm)")) << ';'
        << csvField(tr("Y (mm)")) << ';' << csvField(tr("Size")) << '\n';
    const QString undefined = csvField(tr("Undefined"));
    int written = 0;
    for (const TarnProductReport::Defect& d : r.defects) {
        // The abort flag is looked at once in every cancelCheckInterval rows, which keeps the
        // check cheap on long defect lists.
        if (++written % TarnProductReportImage::cancelCheckInterval == 0 && _bAborted) {
            file.close();
            file.remove();
            return;
        }
        // Positions count from the product's left edge. With left 100 and span 2000, a defect at
        // 350 is written as 250, or as 1750 when reversed.
        double x = d.mmX - r.left;
        if (flipX)
            x = r.span - x;
        double y = d.mmY;
        if (flipY) {
            y = r.length - d.mmY;
            // A defect slightly beyond the known length would turn negative: at 5003 on a length
            // of 5000 the result is -3 and is written as 0. The negated test also catches a value
            // that is not a number.
            if (!(y > 0))
                y = 0;
        }
        out << (d.className.isEmpty() ? undefined : csvField(d.className)) << ';'
            << Tarn::dateTimeToString(d.time) << ';' << x << ';' << y << ';' << d.diameter << '\n';
    }
    // Pushes the buffered text into the file first, so that the check after closing sees errors
    // from the last rows too.
    out.flush();
    file.close();
    if (out.status() != QTextStream::Ok || file.error() != QFile::NoError)
        emit exportError(tr("Could not write csv file %1.").arg(path));
}

void TarnExportThread::writePage(const QString& baseName, const Job& job, bool savePdf, bool print, bool flipX,
                                 bool flipY)
{
    // One printer per output: a printer switched from PDF to native output keeps PDF mode
    // and the PDF's file name when no print service answers, and would overwrite the PDF.
    const auto paint = [&](QPrinter& printer) {
        // Depends on the margins and resolution from setUpPage, which must therefore run before
        // this.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        QPainter painter;
        // Returning false leaves the message to the caller, which knows whether a file or a
        // printer failed.
        if (page.isEmpty() || !painter.begin(&printer))
            return false;
        // The page is drawn on the printer itself rather than through an image: the same
        // layout, with its text kept as text.
        TarnProductReportImage::paint(&painter, job.first.codeText, job.first, page.size(), flipX, flipY,
                                      &_bAborted);
        if (_bAborted) {
            // An unfinished page is never handed to the print system.
            printer.abort();
            painter.end();
            return false;
        }
        return painter.end();
    };
    if (savePdf) {
        const QString path = createUniqueName(baseName, QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        setUpPage(printer);
        if (!paint(printer)) {
            // An abort is the user's wish and not an error: the partial file goes and no message
            // is sent. After a real failure the method continues, so the page can still be
            // printed.
            if (_bAborted) {
                QFile::remove(path);
                return;
            }
            emit exportError(tr("Could not write pdf file %1.").arg(path));
        }
    }
    if (print && !_bAborted) {
        const QString reason = printPage(paint);
        if (!reason.isEmpty() && !_bAborted) {
            // The log gets the exact reason, the user a general message.
            TarnGui::logWarning(QStringLiteral("Report of %1 not printed: %2").arg(job.first.codeText, reason));
            emit exportError(tr("Could not print %1.").arg(job.first.codeText));
        }
    }
}

void TarnExportThread::setUpPage(QPrinter& printer)
{
    // A4 less 5 mm on each side leaves 200 by 287 mm, at 300 dots per inch about 2362 by 3390
    // pixels. PDF and print share this set-up and so get the same layout.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer.setResolution(300);
}

// Returns an empty string on success and otherwise the reason for the log. The checks run from the
// cheapest to the drawing itself, so nothing is painted for a printer already known to be
// unusable.
QString TarnExportThread::printPage(const std::function<bool(QPrinter&)>& paint)
{
    const QString name = QPrinterInfo::defaultPrinterName();
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::NativeFormat);
    if (name.isEmpty() || printer.outputFormat() != QPrinter::NativeFormat)
        return QStringLiteral("no default printer");
    printer.setPrinterName(name);
    if (!printer.isValid())
        return QStringLiteral("printer %1 is not valid").arg(name);
    // QPrinter hands a page to a stopped queue, or one that refuses jobs, and still ends
    // with success: ask the queue first, and the print system after the page went.
    QString reason = TarnPrintQueue::unavailableReason(name);
    if (!reason.isEmpty())
        return reason;
    setUpPage(printer);
    if (!paint(printer))
        return QStringLiteral("the page could not be drawn for printer %1").arg(name);
    // A page drawn without error may still have been refused by the print system, so success is
    // decided only here.
    reason = TarnPrintQueue::lastRequestError();
    return reason.isEmpty() ? QString() : QStringLiteral("printer %1: %2").arg(name, reason);
}
