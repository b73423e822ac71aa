// The placeholder operations: exactly their sockets, and every object refused with the
// unsupported-type error of the first input, nothing emitted.
#include "tests/base/basetestgraph.h"

#include "base/tarndefectdensitymeasure.h"
#include "core/observation/tarnimageobservation.h"
#include "base/tarnsheetobservationcombiner.h"

#include <QTest>
#include <functional>

using OperationMaker = std::function<JivOperation*()>;
// addColumn and QFETCH store values through QMetaType, which needs the alias declared for a
// std::function.
Q_DECLARE_METATYPE(OperationMaker)

class TestTarnPlaceholderOperations : public QObject
{
    Q_OBJECT

private slots:
    void refuseEverything_data()
    {
        // A row holds a maker instead of an operation, so the operation is created only when the
        // row runs, inside its own graph.
        QTest::addColumn<OperationMaker>("make");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("outputs");
        QTest::addColumn<JivVariant>("object");

        const JivVariant observation = JivVariant::fromValue(TarnImageObservation(), Tarn::ImageObservation);
        const OperationMaker density = [] { return new TarnDefectDensityMeasure; };
        const OperationMaker combiner = [] { return new TarnSheetObservationCombiner; };
        const QStringList densityIn{"input"}, densityOut{"output"};
        const QStringList combinerIn{"observation"}, combinerOut{"product id", "observation"};
        QTest::newRow("density measure, observation")
            << density << "TarnDefectDensityMeasure" << densityIn << densityOut << observation;
        QTest::newRow("density measure, integer")
            << density << "TarnDefectDensityMeasure" << densityIn << densityOut << JivVariant(3);
        QTest::newRow("sheet combiner, observation")
            << combiner << "TarnSheetObservationCombiner" << combinerIn << combinerOut << observation;
        QTest::newRow("sheet combiner, text")
            << combiner << "TarnSheetObservationCombiner" << combinerIn << combinerOut << JivVariant(QStringLiteral("x"));
    }

    void refuseEverything()
    {
        QFETCH(OperationMaker, make);
        QFETCH(QString, className);
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, outputs);
        QFETCH(JivVariant, object);

        BaseTestGraph graph(make());
        JivOperation* operation = graph.operation();
        QCOMPARE(operation->inputNames(), inputs);
        QCOMPARE(operation->outputNames(), outputs);
        for (JivInputSocket* input : operation->inputs())
            QVERIFY(!input->isOptional());
        QCOMPARE(QString::fromUtf8(operation->jivMetaObject()->className), className);
        // The two calls must give the same address: one shared meta object, not one built per
        // call.
        QCOMPARE(operation->jivMetaObject(), operation->jivMetaObject());

        // Only the first input is fed, since the error text names that socket; the outputs are
        // tapped ahead of the start so that nothing goes unseen.
        graph.feed(inputs.first());
        for (const QString& output : outputs)
            graph.tap(output);
        graph.start();
        graph.send(inputs.first(), object);
        // Sent twice to show that a refusal does not stop the operation: the second object gets
        // its own error.
        graph.send(inputs.first(), object);
        // The type appears in lower-case hex without padding; a type 26 would read 0x1a.
        const QString expected = QStringLiteral("Unsupported object of type 0x%1 on input \"%2\".")
                                     .arg(QString::number(object.type(), 16), inputs.first());
        QCOMPARE(graph.errors(), (QStringList{expected, expected}));
        // The errors alone do not prove a refusal: an operation could report one and still pass
        // the object on.
        for (const QString& output : outputs)
            QVERIFY(graph.emitted(output).isEmpty());
    }
};

// Runs without a GUI application; the moc file must follow because the test class is declared
// here.
QTEST_GUILESS_MAIN(TestTarnPlaceholderOperations)
#include "tst_tarnplaceholderoperations.moc"
