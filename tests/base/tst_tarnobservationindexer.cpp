// The observation indexer: indices per product over sequences of product ids and
// observation kinds, objects that are no observation, the copy the sender keeps, and the
// count across a resume and a restart.
#include "tests/base/basetestgraph.h"

#include "core/observation/tarnendedgeobservation.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnobservationindexer.h"
#include "core/observation/tarnproductobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QTest>

namespace {

// One object of a sequence: "<kind><product>", kind l length, o location, i image,
// s side edge, e end edge, p product observation; product A, B or - (invalid). "n" is an
// integer, "m" a matrix: no observations.
JivVariant makeObject(const QString& token)
{
    if (token == QLatin1String("n"))
        return JivVariant(42);
    if (token == QLatin1String("m"))
        return JivVariant(JivMatrix<int>(1, 1, {5}));
    const QChar product = token.at(1);
    const Tarn::ProductId id = product == QLatin1Char('A') ? 1715932800000 : product == QLatin1Char('B') ? 1715932900000
                                                                                                  : Tarn::invalidProductId;
    auto stamped = [id](auto observation, quint32 type) {
        observation.setProductId(id);
        return JivVariant::fromValue(observation, type);
    };
    switch (token.at(0).toLatin1()) {
    case 'l': return stamped(TarnLengthObservation(), Tarn::LengthObservation);
    case 'o': return stamped(TarnLocationObservation(), Tarn::LocationObservation);
    case 'i': return stamped(TarnImageObservation(), Tarn::ImageObservation);
    case 's': return stamped(TarnSideEdgeObservation(), Tarn::SideEdgeObservation);
    case 'e': return stamped(TarnEndEdgeObservation(), Tarn::EndEdgeObservation);
    case 'p': return stamped(TarnProductObservation(), Tarn::ProductObservation);
    }
    return JivVariant();
}

// The indices of the emitted objects: the index of an observation, "n" for an integer
// (42 unchanged), "m" for a matrix (unchanged), "?" for anything else.
QString describe(const JivVariant& v)
{
    if (const TarnObservation* observation = TarnObservation::fromVariant(v))
        return QString::number(observation->index());
    if (v.type() == JivVariant::Int && v.value<int>() == 42)
        return QStringLiteral("n");
    if (v.type() == JivVariant::IntMatrix && v.value<JivMatrix<int>>() == JivMatrix<int>(1, 1, {5}))
        return QStringLiteral("m");
    return QStringLiteral("?");
}

struct Indexer
{
    Indexer()
        : graph(new TarnObservationIndexer)
    {
        graph.feed(QStringLiteral("observation"));
        graph.tap(QStringLiteral("observation"));
        graph.start();
    }
    void send(const QString& tokens)
    {
        for (const QString& token : tokens.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            graph.send(QStringLiteral("observation"), makeObject(token));
    }
    QString indices() const
    {
        QStringList out;
        for (const JivVariant& v : graph.emitted(QStringLiteral("observation")))
            out.append(describe(v));
        return out.join(QLatin1Char(' '));
    }
    BaseTestGraph graph;
};

} // namespace

class TestTarnObservationIndexer : public QObject
{
    Q_OBJECT

private slots:
    void indices_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("indices");

        QTest::newRow("two products") << "iA iA iA iB iB" << "0 1 2 0 1";
        QTest::newRow("returning to a product") << "iA iB iA" << "0 0 0";
        QTest::newRow("invalid product first") << "i- i- iA" << "0 1 0";
        QTest::newRow("invalid product between") << "iA i- iA" << "0 0 0";
        QTest::newRow("every kind counts") << "lA oA iA sA eA pA eB" << "0 1 2 3 4 5 0";
        QTest::newRow("other objects pass") << "n iA m iA n iB" << "n 0 m 1 n 0";
    }

    void indices()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, indices);
        Indexer indexer;
        indexer.send(sequence);
        QCOMPARE(indexer.indices(), indices);
        QVERIFY(indexer.graph.errors().isEmpty());
    }

    // Only the emitted copy is numbered: the object the sender (and every other
    // receiver) holds keeps its index.
    void senderKeepsItsObservation()
    {
        Indexer indexer;
        indexer.send(QStringLiteral("iA"));
        const JivVariant sent = makeObject(QStringLiteral("iA"));
        indexer.graph.send(QStringLiteral("observation"), sent);
        QCOMPARE(TarnObservation::fromVariant(sent)->index(), -1);
        QCOMPARE(indexer.indices(), QStringLiteral("0 1"));
        QCOMPARE(indexer.graph.emitted(QStringLiteral("observation")).last().type(), quint32(Tarn::ImageObservation));
    }

    void resumeAndRestart_data()
    {
        QTest::addColumn<bool>("restart");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("indices");

        QTest::newRow("resume, same product") << false << "iA" << "0 1 2";
        QTest::newRow("resume, invalid product") << false << "i-" << "0 1 0";
        QTest::newRow("restart, same product") << true << "iA iA" << "0 1 0 1";
        // The first observation after a start begins a count, whatever its product id.
        QTest::newRow("restart, invalid product") << true << "i- i-" << "0 1 0 1";
    }

    void resumeAndRestart()
    {
        QFETCH(bool, restart);
        QFETCH(QString, after);
        QFETCH(QString, indices);
        Indexer indexer;
        indexer.send(QStringLiteral("iA iA"));
        if (restart) {
            indexer.graph.stop();
        } else {
            indexer.graph.compound()->pause();
            QVERIFY(indexer.graph.compound()->wait(JivOperation::Paused, 20000));
        }
        indexer.graph.start();
        indexer.send(after);
        QCOMPARE(indexer.indices(), indices);
    }
};

QTEST_GUILESS_MAIN(TestTarnObservationIndexer)
#include "tst_tarnobservationindexer.moc"
