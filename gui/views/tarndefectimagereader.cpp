#include "gui/views/tarndefectimagereader.h"

#include "gui/application/tarnguilog.h"
#include "core/observation/tarnimageobservation.h"
#include "platform/core/jivexception.h"
#include "platform/net/jivnetwork.h"
#include "platform/net/jivprogresscontroller.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <mutex>

// What a worker and the GUI thread share of one transfer: the address going in, the picture
// or the failure coming out, and the flag that lets the reader abandon it.
struct TarnDefectImageReader::Transfer : public JivProgressController
{
    explicit Transfer(const QString& a) : address(a) {}
    bool canContinue(double) const override { return !abandoned.load(); }

    const QString address;
    std::atomic<bool> abandoned{false};
    std::mutex mutex;
    std::condition_variable_any done;
    bool finished = false;   // under mutex, as are the two below
    QImage picture;
    QString error;
};

namespace {

// Where the core's lazy read would look for the defect's picture.
QString addressOf(const TarnImageObservation& defect)
{
    return defect.imageUri() + defect.relativeFileName();
}

} // namespace

TarnDefectImageReader::TarnDefectImageReader(QObject* parent) : QObject(parent)
{
    // A few transfers side by side: a list of new tiles on a slow server should not queue
    // behind one picture, nor open a connection per tile.
    _workers.setMaxThreadCount(4);
}

TarnDefectImageReader::~TarnDefectImageReader()
{
    for (const Job& job : std::as_const(_jobs))
        job.transfer->abandoned.store(true);
    _workers.waitForDone();
}

TarnDefectImageReader* TarnDefectImageReader::instance()
{
    static QPointer<TarnDefectImageReader> reader;
    if (!reader && QCoreApplication::instance())
        reader = new TarnDefectImageReader(QCoreApplication::instance());
    return reader;
}

bool TarnDefectImageReader::isReading(const QString& address) const
{
    return _jobs.contains(address);
}

bool TarnDefectImageReader::prepare(const TarnDefectIterator& defect, int waitMilliseconds)
{
    if (!defect.isValid())
        return false;
    if (!defect->hasPendingImage())
        return true;
    const QString address = addressOf(*defect.operator->());
    auto job = _jobs.find(address);
    if (job == _jobs.end()) {
        const auto failed = _failed.constFind(address);
        if (failed != _failed.cend() && !failed->hasExpired())
            return false;
        _failed.remove(address);
        Job fresh;
        fresh.transfer = std::make_shared<Transfer>(address);
        job = _jobs.insert(address, fresh);
        const std::shared_ptr<Transfer> transfer = fresh.transfer;
        _workers.start([this, transfer] {
            run(transfer);
            // Posted while the reader is alive (its destructor waits for the workers), so
            // the item either runs or is dropped with the reader.
            _mailbox.post([this, transfer] { finish(transfer); });
        });
    }
    job->waiting.append(defect);
    if (waitMilliseconds > 0) {
        const std::shared_ptr<Transfer> transfer = job->transfer;
        bool finished = false;
        {
            QMutexLocker lock(&transfer->mutex);
            const QDeadlineTimer deadline(waitMilliseconds);
            const auto until = deadline.deadline<std::chrono::steady_clock>();
            while (!transfer->finished
                   && transfer->done.wait_until(transfer->mutex, until) == std::cv_status::no_timeout) {
            }
            finished = transfer->finished;
        }
        if (finished)
            finish(transfer);
    }
    return defect.isValid() && !defect->hasPendingImage();
}

void TarnDefectImageReader::run(const std::shared_ptr<Transfer>& transfer)
{
    QImage picture;
    QString error;
    try {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadWrite);
        JivNetwork::readFile(transfer->address, &buffer, TarnImageObservation::maxImageFileBytes, transfer.get());
        buffer.seek(0);
        QImageReader reader(&buffer, "png");
        picture = reader.read();
        if (picture.isNull())
            error = tr("Could not decode %1.").arg(transfer->address);
    } catch (const JivException& failure) {
        // The platform's message names the address already.
        error = failure.message();
    }
    QMutexLocker lock(&transfer->mutex);
    transfer->picture = picture;
    transfer->error = error;
    transfer->finished = true;
    transfer->done.notify_all();
}

void TarnDefectImageReader::finish(const std::shared_ptr<Transfer>& transfer)
{
    // Finished once: by a waiting prepare() or by the worker's posted call, whichever
    // comes first; a newer transfer of the same address is not this one.
    const auto job = _jobs.constFind(transfer->address);
    if (job == _jobs.cend() || job->transfer != transfer)
        return;
    const QList<TarnDefectIterator> waiting = job->waiting;
    _jobs.erase(job);
    QImage picture;
    QString error;
    {
        QMutexLocker lock(&transfer->mutex);
        picture = transfer->picture;
        error = transfer->error;
    }
    if (!error.isEmpty()) {
        TarnGui::logCritical(error);
        _failed.insert(transfer->address, QDeadlineTimer(retryMilliseconds));
        emit imageRead(transfer->address, false);
        return;
    }
    for (const TarnDefectIterator& defect : waiting) {
        // The defect may have left its model, or been given its picture meanwhile.
        if (defect.isValid() && defect->hasPendingImage() && addressOf(*defect.operator->()) == transfer->address)
            defect->setStoredPicture(picture);
    }
    emit imageRead(transfer->address, true);
}
