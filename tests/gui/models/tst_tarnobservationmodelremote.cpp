// The live model of TarnApplication fed over loopback by the plastic film simulator in
// an engine server of its own: a roll that starts while the client watches is finished
// with the defect count of the engine's product summary, every defect of it held.
#include "tests/gui/guitestmain.h"
#include "tests/support/tarngui/engineserverprocess.h"

#include "gui/models/tarnobservationmodel.h"

#include <QSignalSpy>

class TstTarnObservationModelRemote : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { app()->disconnectFromServer(); }

    void rollWatchedFromItsStartIsFinishedWithTheEnginesCount()
    {
        QStringList arguments;
        for (const QString& plugin : TarnApplicationFixture::simulatorPlugins())
            arguments << QStringLiteral("--plugin") << plugin;
        EngineServerProcess server(guiTestServer());
        QVERIFY(server.start(arguments << QStringLiteral("TarnPlasticDemoEngine")));
        connection()->setAddress(server.address());
        QVERIFY(app()->connectToServer());
        auto* model = qobject_cast<TarnObservationModel*>(connection()->model());
        QVERIFY(model);
        QSignalSpy started(model, &TarnAbstractObservationModel::productStarted);
        QSignalSpy finished(model, &TarnAbstractObservationModel::productFinished);
        QSignalSpy added(model, &TarnAbstractObservationModel::defectsAdded);

        // The roll under way began before the client came: a new one is watched whole.
        QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 60000);
        QMetaObject::invokeMethod(connection()->engine(), "changeRoll", Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2, 60000);
        const Tarn::ProductId watched = model->currentProductId();
        // Until defects of the new roll arrived.
        QTRY_VERIFY_WITH_TIMEOUT(model->defectCount(watched) >= 3, 120000);
        const int finishedBefore = int(finished.count());
        QMetaObject::invokeMethod(connection()->engine(), "changeRoll", Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > finishedBefore, 60000);
        // The summary may come after the end edge.
        QTRY_VERIFY_WITH_TIMEOUT(model->product(watched)->data(Tarn::DefectCountRole).isValid(), 30000);

        const TarnProductIterator product = model->product(watched);
        QVERIFY(product->isFinished());
        QCOMPARE(model->droppedObservations(), qint64(0));
        // A defect of the roll's last frames may still be on its way.
        QTRY_COMPARE_WITH_TIMEOUT(model->defectCount(watched), product->defectCount(), 10000);
        int walked = 0;
        for (TarnDefectIterator it = model->firstDefect(watched); it.isValid(); ++it, ++walked)
            QCOMPARE(it->productId(), watched);
        QCOMPARE(walked, product->defectCount());
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.arguments = {"-l", "en"};
    return guiTestMain<TstTarnObservationModelRemote>(argc, argv, setup);
}

#include "tst_tarnobservationmodelremote.moc"
