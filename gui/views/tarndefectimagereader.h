/*
 * TarnDefectImageReader: reads the pictures of defects that hold only the address of their
 * stored image (report files over "file://" or an engine server's "tcp://.../data/reports/",
 * the WebDAV image server over "http://"), so that no view waits on the network in the GUI
 * thread longer than the network time-out, and most never wait at all.
 *
 * Concept: a view calls prepare(defect, wait) before it touches the defect's picture. A
 * defect that holds its picture, or has none to read, is ready at once. For a pending one
 * (an address and no picture) the reader starts one transfer per address in a worker thread
 * and waits for it at most `wait` milliseconds (0: not at all). When the transfer ends later,
 * the reader stores the picture (TarnImageObservation::setStoredPicture) in every defect that
 * asked for the address and is still in its model, then emits imageRead(address): views
 * connected to it ask prepare() again and draw. A failed transfer is logged once, leaves its
 * defects pending and is not started again for the same address before retryMilliseconds
 * have passed, so that repaints and browsing past a dead server cost nothing.
 *
 * Never call image() or toQImage() of a defect for which prepare() gave false: the core's own
 * lazy read would block the GUI thread for as long as the transfer takes.
 *
 * Life cycle: instance() makes the process's one reader on first use as a child of the
 * application object, so it ends with it. Its destructor abandons the transfers still
 * running and waits for the workers (each ends at its next chunk or within the time-out).
 *
 * Thread: prepare(), the storing and imageRead() run in the GUI thread and so do the
 * iterators; a worker sees only the address and hands back a decoded QImage.
 */
#ifndef TARNDEFECTIMAGEREADER_H
#define TARNDEFECTIMAGEREADER_H

#include "gui/models/tarndefectiterator.h"
#include "gui/application/tarngui_global.h"
#include "platform/core/jivmailbox.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <memory>

class TARNGUI_EXPORT TarnDefectImageReader : public QObject
{
    Q_OBJECT

public:
    // How long an address whose transfer failed is left alone.
    static constexpr int retryMilliseconds = 10000;

    explicit TarnDefectImageReader(QObject* parent = nullptr);
    ~TarnDefectImageReader() override;

    static TarnDefectImageReader* instance();

    // True when the defect's picture may be read now without any transfer (it is held, or
    // there is none); false while it is pending (being read, or failed recently). An invalid
    // iterator is never ready.
    bool prepare(const TarnDefectIterator& defect, int waitMilliseconds = 0);
    // Whether a transfer for the address is running.
    bool isReading(const QString& address) const;

signals:
    // The transfer of the address ended: the defects that asked for it hold their picture
    // now, or stay pending when it failed (ok false).
    void imageRead(const QString& address, bool ok);

private:
    struct Transfer;
    struct Job
    {
        std::shared_ptr<Transfer> transfer;
        QList<TarnDefectIterator> waiting;
    };

    void finish(const std::shared_ptr<Transfer>& transfer);
    static void run(const std::shared_ptr<Transfer>& transfer);

    QThreadPool _workers;
    QHash<QString, Job> _jobs;
    QHash<QString, QDeadlineTimer> _failed;
    JivMailbox _mailbox{this};   // finished transfers from the workers
};

#endif // TARNDEFECTIMAGEREADER_H
