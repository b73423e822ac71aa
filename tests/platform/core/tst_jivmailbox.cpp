// A mailbox runs what other threads post in its own thread, in each producer's order, with
// one queued event per burst; closing or destroying it drops what is queued, and producers
// that outlive it lose their items without touching freed memory.
#include "platform/core/jivlog.h"
#include "platform/core/jivmailbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the queued calls delivered to the object it is installed on. Qt delivers such a call as a
// MetaCall event, so the count tells how often a mailbox was woken, however many items each
// wake-up ran.
class EventCounter : public QObject
{
public:
    int metaCalls = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++metaCalls;
        // The event is only counted. Returning true would swallow it, and the mailbox would never
        // run its items.
        return false;
    }
};

} // namespace

// Posts closures from other threads, or from the mailbox's own thread, and lets the event loop run
// them there. Most tests join their producers first, which leaves the items queued until events
// are processed, so the state in between can be checked. The others delete or close the mailbox
// with items waiting, running or still arriving. A Sender is the handle that producers may keep
// after the mailbox is gone.
class TestJivMailbox : public QObject
{
    Q_OBJECT

private slots:
    void orderIsKeptForEachProducer()
    {
        constexpr int producers = 4;
        constexpr int perProducer = 2000;
        JivMailbox mailbox;
        std::vector<std::vector<int>> seen(producers);   // the mailbox's thread only
        std::vector<Qt::HANDLE> threads;
        std::atomic<int> refused{0};
        std::vector<std::thread> workers;
        for (int p = 0; p < producers; ++p) {
            // The producer number is captured by value, since the loop variable changes while the
            // threads run.
            workers.emplace_back([&mailbox, &seen, &threads, &refused, p] {
                for (int i = 0; i < perProducer; ++i) {
                    if (!mailbox.post([&seen, &threads, p, i] {
                            seen[p].push_back(i);
                            threads.push_back(QThread::currentThreadId());
                        }))
                        refused.fetch_add(1);
                }
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(refused.load(), 0);
        // The joins blocked this thread, so the items run only now, while QTRY_COMPARE processes
        // events. It waits for 4 x 2000 = 8000 of them.
        QTRY_COMPARE(int(threads.size()), producers * perProducer);
        for (const std::vector<int>& one : seen) {
            QCOMPARE(int(one.size()), perProducer);
            // Order is promised within one producer only. How the four interleave is left open.
            for (int i = 0; i < perProducer; ++i)
                QCOMPARE(one[i], i);
        }
        for (Qt::HANDLE thread : threads)
            QCOMPARE(thread, QThread::currentThreadId());
    }

    void aMailboxMayBeMadeForAThreadThatRuns()
    {
        // Made here, moved to a thread that already runs, posted to from a third: the
        // items run in the running thread (the thread sanitizer sees the mailbox whole).
        QThread running;
        running.start();
        auto* mailbox = new JivMailbox;
        mailbox->moveToThread(&running);
        std::atomic<QThread*> ranIn{nullptr};
        // The join only proves that post() returned. The item runs later in the other thread,
        // hence the atomic and the wait below.
        std::thread([mailbox, &ranIn] { mailbox->post([&ranIn] { ranIn.store(QThread::currentThread()); }); }).join();
        QTRY_VERIFY(ranIn.load() != nullptr);
        QCOMPARE(ranIn.load(), &running);
        std::atomic<bool> deleted{false};
        // The mailbox is deleted in the thread it lives in. The item still uses its capture after
        // the delete, so a running item has to outlast its mailbox.
        mailbox->post([mailbox, &deleted] {
            delete mailbox;
            deleted.store(true);
        });
        QTRY_VERIFY(deleted.load());
        // Quitting comes last because the thread's event loop is what runs the items. The wait is
        // needed because a QThread must not be destroyed while it runs.
        running.quit();
        running.wait();
    }

    void aBurstCostsOneEvent()
    {
        JivMailbox mailbox;
        EventCounter counter;
        mailbox.installEventFilter(&counter);
        int ran = 0;
        std::thread producer([&] {
            for (int i = 0; i < 100; ++i)
                mailbox.post([&ran] { ++ran; });
        });
        // All 100 posts are done before any event is processed, so they form a single burst.
        producer.join();
        QCoreApplication::processEvents();
        QCOMPARE(ran, 100);
        QCOMPARE(counter.metaCalls, 1);
        // Empty again: the next item posts anew.
        mailbox.post([&ran] { ++ran; });
        QCoreApplication::processEvents();
        QCOMPARE(ran, 101);
        QCOMPARE(counter.metaCalls, 2);
    }

    void anItemPostedByAnItemRunsAfterThoseBefore()
    {
        JivMailbox mailbox;
        QString order;
        // When this item runs, b is already queued, so the c it posts goes behind b. Running c at
        // once would give "acb".
        mailbox.post([&] {
            order += u'a';
            mailbox.post([&] { order += u'c'; });
        });
        mailbox.post([&] { order += u'b'; });
        QTRY_COMPARE(order, QStringLiteral("abc"));
    }

    void aThrowingItemIsLoggedAndTheNextRuns()
    {
        Jiv::LogCapture log;
        JivMailbox mailbox;
        bool after = false;
        // An exception must not leave the event loop, nor take the next item with it.
        mailbox.post([] { throw std::runtime_error("broken item"); });
        mailbox.post([&after] { after = true; });
        QTRY_VERIFY(after);
        QCOMPARE(log.count("Jiv", QtCriticalMsg, QStringLiteral("broken item")), 1);
    }

    void pendingItemsAreDroppedWithTheMailbox()
    {
        auto token = std::make_shared<int>(0);
        bool ran = false;
        auto* mailbox = new JivMailbox;
        const JivMailbox::Sender sender = mailbox->sender();
        std::thread producer([&] {
            for (int i = 0; i < 10; ++i)
                sender.post([token, &ran] { ran = true; });
        });
        producer.join();
        // One reference here and one in each of the ten queued items. The producer's own lambda
        // captures by reference and adds none.
        QCOMPARE(token.use_count(), 11L);
        delete mailbox;   // its drain is queued, not run
        // Back to one at once: the items are destroyed with the mailbox, not when the next event
        // is processed.
        QCOMPARE(token.use_count(), 1L);
        QVERIFY(!sender.post([token, &ran] { ran = true; }));
        // A refused item is released too, so its copy of the token is gone.
        QCOMPARE(token.use_count(), 1L);
        // Gives an event left over from the deleted mailbox the chance to do harm.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void producersMayOutliveTheMailbox()
    {
        // Producers keep posting while the mailbox runs their items and is destroyed in
        // its thread: each stops at its first refused item, and nothing runs afterwards.
        constexpr int producers = 3;
        std::atomic<int> ran{0};
        std::atomic<int> refused{0};
        auto* mailbox = new JivMailbox;
        const JivMailbox::Sender sender = mailbox->sender();
        std::vector<std::thread> workers;
        for (int p = 0; p < producers; ++p) {
            workers.emplace_back([&] {
                auto payload = std::make_shared<QByteArray>(64, 'x');
                // A refused post is the only way out of this loop, so the joins below would hang
                // if the deleted mailbox still accepted items.
                while (sender.post([payload, &ran] { ran.fetch_add(int(payload->size()) / 64); }))
                    std::this_thread::yield();
                refused.fetch_add(1);
            });
        }
        // Makes sure the delete falls in the middle of traffic, not before it starts.
        QTRY_VERIFY(ran.load() > 1000);
        delete mailbox;
        // Items run in this thread only, so after the delete the count can't move behind our back,
        // although the producers are still posting.
        const int atClose = ran.load();
        for (std::thread& worker : workers)
            worker.join();
        QCOMPARE(refused.load(), producers);
        QCoreApplication::processEvents();
        QCOMPARE(ran.load(), atClose);
    }

    void anItemMayDestroyItsMailbox()
    {
        auto* mailbox = new JivMailbox;
        bool after = false;
        mailbox->post([mailbox] { delete mailbox; });
        // Queued behind the item that deletes the mailbox, so it has to be dropped while the queue
        // is being worked off.
        mailbox->post([&after] { after = true; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!after);
    }

    void closeDropsItemsAndLaterPosts()
    {
        JivMailbox mailbox;
        int ran = 0;
        mailbox.post([&ran] { ++ran; });
        mailbox.close();
        // Closing drops the item already queued and refuses this one, though the mailbox object
        // still exists.
        QVERIFY(!mailbox.post([&ran] { ++ran; }));
        QCoreApplication::processEvents();
        QCOMPARE(ran, 0);
    }
};

QTEST_GUILESS_MAIN(TestJivMailbox)
#include "tst_jivmailbox.moc"
