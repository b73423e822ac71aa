// TarnApplication connected to the plastic film simulator in this process, its plug-ins
// loaded through "config.ini" as the client program loads them: defects reach the live
// model decorated, and the operator's acknowledgement switches the engine's latched
// output off, as the engine's own status updates then report.
#include "tests/gui/guitestmain.h"

#include "gui/models/tarnobservationmodel.h"
#include "platform/keel/jivengine.h"

#include <QSignalSpy>

class TstTarnApplicationEmulator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { app()->disconnectFromServer(); }

    void defectsReachTheModel()
    {
        QCOMPARE(connection()->address(), QStringLiteral("TarnPlasticDemoEngine"));
        QVERIFY(app()->connectToServer());
        QCOMPARE(connection()->engine()->metaObject()->className(), "TarnPlasticDemoEngine");
        QCOMPARE(app()->outputAcknowledgement()->states().size(), 6);
        QVERIFY(!app()->classCatalogue()->classInfos(QStringLiteral("defect")).isEmpty());
        QVERIFY(connection()->productWidth() > 0.0);
        TarnAbstractObservationModel* model = connection()->model();
        QSignalSpy added(model, &TarnAbstractObservationModel::defectsAdded);
        // Side edges share the model's 100 places per second with the defects, so on a
        // loaded machine the first defect may take its time.
        QTRY_VERIFY_WITH_TIMEOUT(added.count() > 0, 120000);
        const TarnDefectIterator first = added.at(0).at(0).value<TarnDefectIterator>();
        QVERIFY(first.isValid());
        const QStringList names = first->data(Tarn::DefectClassNamesRole).value<QStringList>();
        QVERIFY(!names.isEmpty());
        QVERIFY(first->data(Tarn::DefectClassColorsRole).value<QStringList>().size() == names.size());
        QVERIFY(!first->data(Tarn::DefectOutputsTextRole).value<QString>().isEmpty());
        QVERIFY(model->productCount() >= 1);
    }

    void acknowledgementSwitchesTheLatchedOutputOff()
    {
        QVERIFY(app()->connectToServer());
        // The simulator's Lump defects switch the red light too; blocked defects leave the
        // channel to this test, while the engine keeps reporting its output states.
        QVERIFY(connection()->engine()->setProperty("defectsBlocked", true));
        // Channel 0, the red light, stays on until acknowledged.
        QMetaObject::invokeMethod(connection()->engine(), "setDigitalOutputState", Q_ARG(int, 0), Q_ARG(bool, true));
        QTRY_VERIFY_WITH_TIMEOUT(app()->outputAcknowledgement()->needsAcknowledgement(), 10000);
        QCOMPARE(app()->outputAcknowledgement()->states().value(0), 3);
        QSignalSpy acknowledgement(app()->outputAcknowledgement(),
                                   &TarnOutputAcknowledgement::acknowledgementStateChanged);
        app()->acknowledgeOutputs();
        QCOMPARE(app()->outputAcknowledgement()->states().value(0), 2);
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(0).isValid());
        // The engine's next reports show the output off, and nothing waits any more.
        QTRY_VERIFY_WITH_TIMEOUT(acknowledgement.count() >= 2, 10000);
        QVERIFY(!app()->outputAcknowledgement()->needsAcknowledgement());
        QCOMPARE(connection()->engine()->property("digitalOutputStates").toList().value(0).toInt(), 2);
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.simulator = true;
    setup.arguments = {"class://TarnPlasticDemoEngine"};
    return guiTestMain<TstTarnApplicationEmulator>(argc, argv, setup);
}

#include "tst_tarnapplicationemulator.moc"
