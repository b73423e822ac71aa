// Type ids, sharing, checked extraction, table registration and Qt meta types of
// JivVariant.
#include "platform/core/jivvariant.h"

#include <QtTest>

#include "tests/platform/core/testhandle.h"

using namespace TestHandles;

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void image(JivVariant value);
    void images(JivVariantList values);
};

class Receiver : public QObject
{
    Q_OBJECT
public slots:
    void onImage(JivVariant value) { received.append(value); }
    void onImages(JivVariantList values) { received += values; }

public:
    JivVariantList received;
};

class TestJivVariant : public QObject
{
    Q_OBJECT

private slots:
    void typeIds_data()
    {
        QTest::addColumn<JivVariant>("variant");
        QTest::addColumn<quint32>("id");
        QTest::newRow("invalid") << JivVariant() << quint32(0xffffffff);
        QTest::newRow("char") << JivVariant(char(-3)) << quint32(0);
        QTest::newRow("short") << JivVariant(short(-3)) << quint32(1);
        QTest::newRow("int") << JivVariant(-3) << quint32(2);
        QTest::newRow("qint64") << JivVariant(qint64(-3)) << quint32(3);
        QTest::newRow("uchar") << JivVariant(uchar(3)) << quint32(8);
        QTest::newRow("ushort") << JivVariant(ushort(3)) << quint32(9);
        QTest::newRow("uint") << JivVariant(3u) << quint32(10);
        QTest::newRow("quint64") << JivVariant(quint64(3)) << quint32(11);
        QTest::newRow("float") << JivVariant(1.5f) << quint32(16);
        QTest::newRow("double") << JivVariant(1.5) << quint32(17);
        QTest::newRow("bool") << JivVariant(true) << quint32(24);
        QTest::newRow("QString") << JivVariant(QStringLiteral("a")) << quint32(0xc0);
        QTest::newRow("text literal") << JivVariant("a") << quint32(0xc0);
        QTest::newRow("QDateTime") << JivVariant(QDateTime::fromSecsSinceEpoch(0, Qt::UTC)) << quint32(0xc3);
        QTest::newRow("QStringList") << JivVariant(QStringList{"a"}) << quint32(0xc5);
        QTest::newRow("int matrix") << JivVariant(JivMatrix<int>(1, 1)) << quint32(0x42);
        QTest::newRow("uchar matrix") << JivVariant(JivMatrix<uchar>(1, 1)) << quint32(0x48);
        QTest::newRow("float matrix") << JivVariant(JivMatrix<float>(1, 1)) << quint32(0x50);
        QTest::newRow("double matrix") << JivVariant(JivMatrix<double>(1, 1)) << quint32(0x51);
        QTest::newRow("colour matrix") << JivVariant(JivMatrix<JivColor<uchar>>(1, 1)) << quint32(0x59);
        QTest::newRow("colour4 matrix") << JivVariant(JivMatrix<JivColor4<uchar>>(1, 1)) << quint32(0x5a);
        QTest::newRow("ushort colour matrix") << JivVariant(JivMatrix<JivColor<ushort>>(1, 1)) << quint32(0x5b);
        QTest::newRow("float colour matrix") << JivVariant(JivMatrix<JivColor<float>>(1, 1)) << quint32(0x5c);
    }
    void typeIds()
    {
        QFETCH(JivVariant, variant);
        QFETCH(quint32, id);
        QCOMPARE(variant.type(), id);
        QCOMPARE(variant.isValid(), id != 0xffffffff);
        QCOMPARE(variant.isMatrix(), id >= 0x40 && id <= 0x5f);
        if (variant.isValid())
            QCOMPARE(JivVariant::vTableByType(id), variant.vTable());
        // Every built-in id is in the registry under its table.
        if (variant.isValid())
            QCOMPARE(JivVariant::hashVTables().value(id), variant.vTable());
    }

    void observationMasks()
    {
        QVERIFY(JivVariant::isInFamily(JivVariant::ImageObservation, JivVariant::Observation, JivVariant::ObservationMask));
        QVERIFY(JivVariant::isInFamily(JivVariant::ImageObservation, JivVariant::LocationObservation, JivVariant::KindMask));
        QVERIFY(JivVariant::isInFamily(JivVariant::EndEdgeObservation, JivVariant::LengthObservation, JivVariant::FamilyMask));
        QVERIFY(!JivVariant::isInFamily(JivVariant::ProductObservation, JivVariant::LengthObservation, JivVariant::FamilyMask));
        QVERIFY(!JivVariant::isInFamily(JivVariant::IntMatrix, JivVariant::Observation, JivVariant::ObservationMask));
    }

    void checkedExtraction()
    {
        const JivVariant i(42);
        QVERIFY(i.canConvert<int>());
        QCOMPARE(i.value<int>(), 42);
        // Another type counts as absent: no conversion between ids.
        QVERIFY(!i.canConvert<double>());
        QCOMPARE(i.value<double>(), 0.0);
        QCOMPARE(i.value<uint>(), 0u);
        QVERIFY(i.value<QString>().isNull());
        QVERIFY(i.value<JivMatrix<int>>().isEmpty());
        QCOMPARE(JivVariant().value<int>(), 0);
        QCOMPARE(JivVariant(QStringList{"x", "y"}).value<QStringList>(), (QStringList{"x", "y"}));
        const JivMatrix<uchar> m(2, 3, {1, 2, 3, 4, 5, 6});
        const JivVariant mv(m);
        QVERIFY(!mv.canConvert<JivMatrix<int>>());
        QVERIFY(mv.value<JivMatrix<int>>().isEmpty());
        QCOMPARE(mv.value<JivMatrix<uchar>>(), m);
        QCOMPARE(mv.typelessMatrix()->elementSize(), 1);
        QVERIFY(i.typelessMatrix() == nullptr);
        QCOMPARE(Jiv::createQVariant<int>(i), QVariant(42));
    }

    void copiesShareMatrixElements()
    {
        JivMatrix<int> m(100, 100);
        const JivVariant a(m);
        m = JivMatrix<int>(); // the variant holds the only owner now
        const JivVariant b = a;
        JivVariant c;
        c = b;
        const JivMatrix<int> fromA = a.value<JivMatrix<int>>();
        QVERIFY(fromA.sharesBlockWith(c.value<JivMatrix<int>>()));
        // Writing a matrix taken out of a variant leaves the variant unchanged.
        JivMatrix<int> writable = b.value<JivMatrix<int>>();
        writable(0, 0) = 5;
        QCOMPARE(a.value<JivMatrix<int>>().at(0, 0), 0);
        QCOMPARE(c.value<JivMatrix<int>>().at(0, 0), 0);
    }

    void smallHandleLivesInStorageAndShares()
    {
        Handle h;
        h.d->value = 7;
        JivVariant v = JivVariant::fromValue(h, handleFamily);
        QCOMPARE(h.d->refCount(), 2);
        QCOMPARE(static_cast<const void*>(v.constData<Handle>()), v.storage());
        JivVariant copy = v;
        QCOMPARE(h.d->refCount(), 3);
        QCOMPARE(copy.constData<Handle>()->d, h.d);
        JivVariant moved = std::move(copy);
        QCOMPARE(h.d->refCount(), 3);
        QVERIFY(!copy.isValid());
        moved = JivVariant(1);
        QCOMPARE(h.d->refCount(), 2);
        v.clear();
        QCOMPARE(h.d->refCount(), 1);
    }

    void derivedHandleReadsAsBase()
    {
        DerivedHandle derived;
        derived.d->value = 9;
        const JivVariant v = JivVariant::fromValue(derived, derivedHandleId);
        QVERIFY(v.canConvert<Handle>()); // the family test of the traits
        QCOMPARE(v.constData<Handle>()->kind(), 2);
        QCOMPARE(v.value<Handle>().d->value, 9);
        JivVariant assigned = JivVariant::fromValue(Handle(), handleFamily);
        assigned = v; // different tables: destroy and copy-construct
        QCOMPARE(assigned.type(), derivedHandleId);
        QCOMPARE(assigned.constData<Handle>()->kind(), 2);
        QCOMPARE(derived.d->refCount(), 3);
    }

    void tableRegistration()
    {
        QCOMPARE(JivVariant::vTableByType(handleFamily), &JivVariant::VTableImpl<Handle>::instance);
        QVERIFY(JivVariant::vTableByType(0x7777) == nullptr);
        {
            // A later table for an id replaces the earlier one while it lives.
            JivVariant::VTableImpl<Handle> replacement(handleFamily);
            QCOMPARE(JivVariant::vTableByType(handleFamily), &replacement);
            JivVariant::VTableImpl<Handle> other(0x7777);
            QCOMPARE(JivVariant::vTableByType(0x7777), &other);
        }
        QVERIFY(JivVariant::vTableByType(0x7777) == nullptr);
        // Replacing a built-in table and dropping the replacement restores the built-in.
        {
            JivVariant::VTableImpl<int> replacement(JivVariant::Int, *JivVariant::vTableByType(JivVariant::Int));
            QCOMPARE(JivVariant::vTableByType(JivVariant::Int), &replacement);
        }
        QCOMPARE(JivVariant::vTableByType(JivVariant::Int), &JivVariant::VTableImpl<int>::instance);
    }

    void qtMetaTypes()
    {
        QVERIFY(QMetaType::fromName("JivVariant").isValid());
        QCOMPARE(QMetaType::fromName("JivVariant"), QMetaType::fromType<JivVariant>());
        QCOMPARE(QMetaType::fromName("JivVariantList"), QMetaType::fromType<QList<JivVariant>>());
        const QVariant wrapped = QVariant::fromValue(JivVariant(QStringLiteral("x")));
        QCOMPARE(wrapped.value<JivVariant>().value<QString>(), QStringLiteral("x"));
    }

    void queuedStringConnectionsCarryVariants()
    {
        Emitter emitter;
        Receiver receiver;
        QVERIFY(QObject::connect(&emitter, SIGNAL(image(JivVariant)), &receiver, SLOT(onImage(JivVariant)),
                                 Qt::QueuedConnection));
        QVERIFY(QObject::connect(&emitter, SIGNAL(images(JivVariantList)), &receiver, SLOT(onImages(JivVariantList)),
                                 Qt::QueuedConnection));
        emit emitter.image(JivVariant(JivMatrix<uchar>(2, 2)));
        emit emitter.images(JivVariantList{JivVariant(1), JivVariant(2.5)});
        QTRY_COMPARE(receiver.received.size(), 3);
        QCOMPARE(receiver.received.at(0).type(), quint32(JivVariant::UCharMatrix));
        QCOMPARE(receiver.received.at(2).value<double>(), 2.5);
    }
};

QTEST_GUILESS_MAIN(TestJivVariant)
#include "tst_jivvariant.moc"
