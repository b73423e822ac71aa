// How the engine reads the framework's digital-output operation: the state values sent
// to clients from pulse widths and channel states of any lengths, and the output
// descriptions made from channel maps whose keys may be missing or of another type.
#include "engine/tarnoutputchannels.h"
#include "core/classification/tarnoutputinfo.h"

#include <QTest>
#include <QVariantMap>

class TestTarnOutputChannels : public QObject
{
    Q_OBJECT

private slots:
    void states_data();
    void states();
    void outputInfosFromOddMaps();
};

void TestTarnOutputChannels::states_data()
{
    QTest::addColumn<QVariantList>("pulseWidths");
    QTest::addColumn<QVariantList>("channelStates");
    QTest::addColumn<QVariantList>("states");
    QTest::newRow("pulse and latch, both on") << QVariantList{100, 0} << QVariantList{true, true} << QVariantList{1, 3};
    QTest::newRow("pulse and latch, both off") << QVariantList{100, 0} << QVariantList{false, false} << QVariantList{0, 2};
    QTest::newRow("more widths than states") << QVariantList{100, 0, 5} << QVariantList{false, true} << QVariantList{0, 3};
    QTest::newRow("more states than widths") << QVariantList{0} << QVariantList{true, true, true} << QVariantList{3};
    QTest::newRow("no operation") << QVariantList{} << QVariantList{} << QVariantList{};
    QTest::newRow("widths as text") << QVariantList{"0", "250"} << QVariantList{true, false} << QVariantList{3, 0};
}

void TestTarnOutputChannels::states()
{
    QFETCH(QVariantList, pulseWidths);
    QFETCH(QVariantList, channelStates);
    QFETCH(QVariantList, states);
    QCOMPARE(TarnOutputChannels::states(pulseWidths, channelStates), states);
}

void TestTarnOutputChannels::outputInfosFromOddMaps()
{
    const QVariantList configs{QVariantMap{{"channelName", "Horn"}, {"pulseWidth", "300"}}, QVariantMap{},
                               QVariant(42), QVariantMap{{"pulseWidth", 0}}};
    const QVariantList infos = TarnOutputChannels::outputInfos(configs);
    QCOMPARE(infos.size(), qsizetype(4));
    QStringList names;
    QList<int> durations;
    for (const QVariant& item : infos) {
        names.append(item.value<TarnOutputInfo>().name());
        durations.append(item.value<TarnOutputInfo>().duration());
    }
    QCOMPARE(names, QStringList({"Horn", "Undefined", "Undefined", "Undefined"}));
    QCOMPARE(durations, QList<int>({300, 100, 100, 0}));

    // Written back: only the two keys change, and no channel is added.
    const QVariantList written = TarnOutputChannels::applyOutputInfos(configs, infos.mid(0, 1) + infos.mid(0, 1));
    QCOMPARE(written.size(), qsizetype(4));
    QCOMPARE(written.at(1).toMap(), QVariantMap({{"channelName", "Horn"}, {"pulseWidth", 300}}));
    QCOMPARE(written.at(2), QVariant(42));
}

QTEST_GUILESS_MAIN(TestTarnOutputChannels)
#include "tst_tarnoutputchannels.moc"
