// Frame memory laid back to back: matrices joined row-wise without copying (views of one
// block, neighbouring slots of a frame ring) and refused otherwise; the frame ring's order,
// its refusal to hand out a slot anybody holds, a span holding both of its slots, and the
// block kept across uses of one format.
#include "platform/core/jivframering.h"
#include "platform/core/jivmatrix.h"

#include <QTest>

class TestJivFrameRing : public QObject
{
    Q_OBJECT

private slots:
    // Rows of two views of one block that follow each other: one view over both, no copy.
    void joinsNeighbouringViewsOfOneBlock()
    {
        JivMatrix<int> block(10, 6);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 6; ++c)
                block(r, c) = r * 100 + c;
        // Column views too: the stride is the block's, wider than a row of the view.
        const JivMatrix<int> top = block.createReference(2, 1, 3, 4);
        const JivMatrix<int> bottom = block.createReference(5, 1, 4, 4);
        const JivMatrix<int> joined = JivMatrix<int>::fromTypeless(JivTypelessMatrix::joinRows(top, bottom));
        QCOMPARE(joined.rows(), 7);
        QCOMPARE(joined.columns(), 4);
        QVERIFY(joined.isReference());
        QVERIFY(joined.sharesBlockWith(block));
        QCOMPARE(joined.constData(), top.constData());
        QCOMPARE(joined.at(6, 3), 804);
    }

    void refusesWhatDoesNotFollow_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("gap of a row") << 0;
        QTest::newRow("bottom above top") << 1;
        QTest::newRow("other columns") << 2;
        QTest::newRow("separate matrices") << 3;
        QTest::newRow("ring slots apart") << 4;
        QTest::newRow("ring slots of two rings") << 5;
        QTest::newRow("empty top") << 6;
    }

    void refusesWhatDoesNotFollow()
    {
        QFETCH(int, which);
        JivMatrix<uchar> block(10, 4);
        JivFrameRing ring;
        ring.setFormat(3, 2, 4, 1);
        JivFrameRing other;
        other.setFormat(3, 2, 4, 1);
        JivTypelessMatrix top, bottom;
        switch (which) {
        case 0:
            top = block.createReference(0, 0, 3, 4);
            bottom = block.createReference(4, 0, 3, 4);
            break;
        case 1:
            top = block.createReference(3, 0, 3, 4);
            bottom = block.createReference(0, 0, 3, 4);
            break;
        case 2:
            top = block.createReference(0, 0, 3, 4);
            bottom = block.createReference(3, 0, 3, 3);
            break;
        case 3:
            top = JivMatrix<uchar>(3, 4);
            bottom = JivMatrix<uchar>(3, 4);
            break;
        case 4: {
            const JivTypelessMatrix first = ring.acquire();
            ring.acquire();
            const JivTypelessMatrix third = ring.acquire();
            top = first;
            bottom = third;
            break;
        }
        case 5:
            top = ring.acquire();
            bottom = other.acquire();
            break;
        case 6:
            top = block.createReference(0, 0, 0, 4);
            bottom = block.createReference(0, 0, 3, 4);
            break;
        }
        QVERIFY(JivTypelessMatrix::joinRows(top, bottom).isEmpty());
    }

    // Slots come in order while they are free; a held one is skipped, and none is given
    // while all are held. A view across two neighbours holds both.
    void handsOutFreeSlotsInOrder()
    {
        JivFrameRing ring;
        ring.setFormat(3, 4, 8, 1);
        JivTypelessMatrix held[3];
        for (int i = 0; i < 3; ++i) {
            held[i] = ring.acquire();
            QCOMPARE(ring.lastSlot(), i);
            QCOMPARE(held[i].rows(), 4);
            QCOMPARE(held[i].columns(), 8);
        }
        QCOMPARE(held[1].constBytes(), held[0].constBytes() + 32);
        QVERIFY(ring.acquire().isEmpty());

        // Only a view across slots 0 and 1 holds them now.
        JivTypelessMatrix across = JivTypelessMatrix::joinRows(held[0], held[1]);
        QCOMPARE(across.rows(), 8);
        held[0] = JivTypelessMatrix();
        held[1] = JivTypelessMatrix();
        QVERIFY(ring.acquire().isEmpty());
        JivTypelessMatrix window = across.createReference(2, 0, 4, 8);
        {
            const JivTypelessMatrix dropped = across;
        }
        QVERIFY(ring.acquire().isEmpty());

        // Slot 2 let go: after slot 2 (the last handed out) come 0 and 1, held, so the next
        // free one, 2 itself, is taken.
        held[2] = JivTypelessMatrix();
        JivTypelessMatrix again = ring.acquire();
        QCOMPARE(ring.lastSlot(), 2);
        QVERIFY(!again.isEmpty());

        // The last view across 0 and 1 goes: both are free again, and 0 follows 2.
        across = JivTypelessMatrix();
        QVERIFY(ring.acquire().isEmpty());
        window = JivTypelessMatrix();
        const JivTypelessMatrix zero = ring.acquire();
        QCOMPARE(ring.lastSlot(), 0);
        const JivTypelessMatrix one = ring.acquire();
        QCOMPARE(ring.lastSlot(), 1);
        QCOMPARE(one.constBytes(), zero.constBytes() + 32);
    }

    // A slot somebody keeps is passed over and the order goes on behind it; asked for the
    // next slot alone, the ring refuses while that one is kept.
    void passesOverAKeptSlot()
    {
        JivFrameRing ring;
        ring.setFormat(4, 1, 4, 1);
        const JivTypelessMatrix kept = [&ring] {
            ring.acquire();
            return ring.acquire();
        }();
        QCOMPARE(ring.lastSlot(), 1);
        QList<int> order;
        for (int i = 0; i < 5; ++i) {
            ring.acquire();
            order.append(ring.lastSlot());
        }
        QCOMPARE(order, (QList<int>{2, 3, 0, 2, 3}));
        QCOMPARE(ring.heldCount(), 1);

        // acquireNext() gives the slot behind the last one or nothing: 0, then not 1.
        QVERIFY(!ring.acquireNext().isEmpty());
        QCOMPARE(ring.lastSlot(), 0);
        QVERIFY(ring.acquireNext().isEmpty());
        QCOMPARE(ring.lastSlot(), 0);
        ring.acquire();
        QCOMPARE(ring.lastSlot(), 2);
    }

    // The camera writes through a view of the slot it got; holders of the frame read it,
    // and a holder that writes copies first, leaving the slot as the camera wrote it.
    void writesGoThroughViewsOnly()
    {
        JivFrameRing ring;
        ring.setFormat(2, 2, 2, 1);
        JivMatrix<uchar> slot = JivMatrix<uchar>::fromTypeless(ring.acquire());
        JivMatrix<uchar> canvas = slot.createReference(0, 0, -1, -1);
        canvas.fill(7);
        QCOMPARE(slot.at(1, 1), uchar(7));
        const uchar* where = slot.constData();
        JivMatrix<uchar> holder = slot;
        holder(0, 0) = 9;
        QVERIFY(holder.constData() != where);
        QCOMPARE(slot.at(0, 0), uchar(7));
    }

    // One format keeps its block from use to use (a start after the first takes no fresh
    // memory); another format takes a new one, and frames of the old one stay valid.
    void keepsTheBlockWhileTheFormatStays()
    {
        JivFrameRing ring;
        ring.setFormat(2, 3, 3, 4);
        const uchar* first = ring.acquire().constBytes();
        ring.setFormat(2, 3, 3, 4);
        ring.acquire();
        QCOMPARE(ring.acquire().constBytes(), first);

        JivMatrix<int> kept = JivMatrix<int>::fromTypeless(ring.acquire());
        JivMatrix<int> canvas = kept.createReference(0, 0, -1, -1);
        canvas.fill(42);
        ring.setFormat(2, 5, 3, 4);
        const JivTypelessMatrix fresh = ring.acquire();
        QCOMPARE(fresh.rows(), 5);
        QCOMPARE(kept.at(2, 2), 42);
        ring.clear();
        QVERIFY(ring.acquire().isEmpty());
        QCOMPARE(kept.at(0, 0), 42);
    }
};

QTEST_GUILESS_MAIN(TestJivFrameRing)
#include "tst_jivframering.moc"
