// The live model fed by a running inspection engine in this process, connected as the
// client application connects it (the engine's observation signal, directly, so that
// the processing threads append to the model's buffer): the model holds the products
// the engine reports, with the defect counts of the engine's product summaries, in web
// and in sheet mode.
#include "gui/models/tarnobservationmodel.h"
#include "tests/engine/enginetestenvironment.h"
#include "tests/engine/enginetestsession.h"
#include "platform/core/jivapplicationpath.h"
#include "platform/core/jivlog.h"
#include "core/observation/tarnproductobservation.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace EngineTestSession;

namespace {

// The engine's product summaries, as every client receives them.
class Summaries : public QObject
{
public:
    explicit Summaries(TarnQualonEngine* engine)
    {
        connect(engine, &TarnQualonEngine::observation, this, [this](JivVariant value) {
            if (!Tarn::isProductObservationType(value.type()))
                return;
            QMutexLocker lock(&_mutex);
            _products.append(value.value<TarnProductObservation>());
        }, Qt::DirectConnection);
    }
    QList<TarnProductObservation> products() const
    {
        QMutexLocker lock(&_mutex);
        return _products;
    }

private:
    mutable QMutex _mutex;
    QList<TarnProductObservation> _products;
};

} // namespace

class TstTarnObservationModelEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { EngineTestEnvironment::setUp(); }

    void init()
    {
        _base = std::make_unique<QTemporaryDir>();
        QVERIFY(_base->isValid());
        Jiv::setApplicationBasePath(_base->path());
        QVERIFY(QDir().mkpath(_base->path() + QStringLiteral("/data/reports")));
        _engine = newEngine();
        QVERIFY(_engine);
        _camera = useTestCamera(_engine.get());
        QVERIFY(_camera);
        detectTestSpots(_engine.get());
        _model = std::make_unique<TarnObservationModel>();
        QVERIFY(connect(_engine.get(), SIGNAL(observation(JivVariant)), _model.get(), SLOT(addObservation(JivVariant)),
                        Qt::DirectConnection));
    }

    void cleanup()
    {
        if (_engine) {
            _engine->stop();
            _engine->wait(JivOperation::Stopped, 10000);
            // As the client does: no processing thread calls into a deleted model.
            disconnect(_engine.get(), nullptr, _model.get(), nullptr);
        }
        _model.reset();
        _engine.reset();
        Jiv::setApplicationBasePath(QString());
    }

    void webModeProductIsFinishedWithTheEnginesCount()
    {
        Summaries summaries(_engine.get());
        QSignalSpy finished(_model.get(), &TarnAbstractObservationModel::productFinished);
        // 12 frames, a spot on every 4th: 3 defects in one product.
        QVERIFY(start(_engine.get()));
        _camera->grab(12);
        QVERIFY(stop(_engine.get()));
        _model->addBufferedObservations();

        QCOMPARE(summaries.products().size(), 1);
        const TarnProductObservation reported = summaries.products().first();
        QCOMPARE(reported.defectCount(), 3);
        QCOMPARE(_model->productCount(), 1);
        QCOMPARE(finished.count(), 1);
        const TarnProductIterator product = _model->product(reported.productId());
        QVERIFY(product.isValid());
        QVERIFY(product->isFinished());
        QCOMPARE(_model->defectCount(reported.productId()), reported.defectCount());
        QCOMPARE(product->defectCount(), reported.defectCount());
        QCOMPARE(_model->droppedObservations(), qint64(0));
        // Every defect iterator of the product reaches a defect of it.
        int walked = 0;
        for (TarnDefectIterator it = _model->firstDefect(reported.productId()); it.isValid(); ++it, ++walked)
            QCOMPARE(it->productId(), reported.productId());
        QCOMPARE(walked, 3);
    }

    void sheetModeProductsCarryTheEnginesCounts()
    {
        _engine->setDetectSheets(true);
        // Sheets of two frames after gaps of two, spots on every frame.
        _camera->setSheetPeriod(4 * 64);
        _camera->setSheetLength(2 * 64);
        _camera->setSheetOffset(128);
        _camera->setSpotEvery(1);
        Summaries summaries(_engine.get());
        // The sheet edges reach clients without an index and are refused with a warning.
        Jiv::LogCapture log;
        QVERIFY(start(_engine.get()));
        for (int frame = 0; frame < 18; ++frame) {
            _camera->grab(1);
            QTest::qWait(30);
        }
        QVERIFY(stop(_engine.get()));
        // Queued side and end edges reach the model once the engine's thread has run.
        QTest::qWait(100);
        _model->addBufferedObservations();

        const QList<TarnProductObservation> reported = summaries.products();
        QVERIFY(reported.size() >= 3);
        for (const TarnProductObservation& sheet : reported) {
            const TarnProductIterator product = _model->product(sheet.productId());
            QVERIFY2(product.isValid(), qPrintable(QString::number(sheet.productId())));
            QCOMPARE(_model->defectCount(sheet.productId()), sheet.defectCount());
            QCOMPARE(product->defectCount(), sheet.defectCount());
        }
        QVERIFY(_model->productCount() >= reported.size());
        QCOMPARE(_model->droppedObservations(), qint64(0));
    }

private:
    std::unique_ptr<QTemporaryDir> _base;
    std::unique_ptr<TarnQualonEngine> _engine;
    EngineTestDriver* _camera = nullptr;
    std::unique_ptr<TarnObservationModel> _model;
};

QTEST_GUILESS_MAIN(TstTarnObservationModelEngine)

#include "tst_tarnobservationmodelengine.moc"
