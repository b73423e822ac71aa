/*
 * Remote objects on loopback, each figure against a reference taken in the same run.
 *
 * Proxies deliver their signals in their own thread, so here they live in a client thread
 * that runs an event loop, as the client's GUI thread does.
 *
 * BM_ObservationDelivery/N: an emitter in its own thread (as the engine's processing
 * thread) emits 10000 defect observations (a location observation with class ids, area
 * and a count, as the engine sends them) as fast as it can; N proxies receive them with a
 * direct connection, as the client's model does. Reported: observations per second to
 * each client, the emitter's own cost per observation, and that cost against the same
 * emission into one in-process receiver (the reference: what a local client costs).
 *
 * BM_ObservationsIntoModel: the client's path for a remote engine whole: the emitter
 * served on loopback, one proxy and the remote observation model (a result-store model
 * without a store, which is the live model) in the client thread, the model connected
 * directly as the client connects it, 10000 observations per iteration. Reported:
 * observations per second that reached the model, against the same observations emitted
 * in-process straight into a model of the same class through the engine's direct path
 * (the emitting thread calls the model), measured in the same iteration.
 *
 * BM_PropertyRead: the round trip of a property read through a proxy, against the same
 * read queued to the object's thread in-process and waited for.
 *
 * BM_PropertyReadBesidePipeliner: the same round trip while another client on the same
 * server pipelines property reads without reading a single answer (a greedy or broken
 * peer), against the round trip without it, measured in the same iteration just before.
 *
 * BM_EngineServed/N: the inspection engine on 32 frames of 4096 x 1024 (as
 * bench_tarnqualonengine), once without remote clients (the reference) and once with N
 * proxies subscribed to observation, image and digitalOutputStates, in every iteration.
 * Reported: frames per second in both, and their ratio. The clients run on this machine,
 * so they compete with the engine for its cores: a bound on the cost, not the cost.
 */
#include "bench/support/benchtestengine.h"
#include "core/observation/tarnlocationobservation.h"
#include "core/tarn.h"
#include "engine/tarnqualonengine.h"
#include "platform/core/jivmatrix.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/keel/jivcameraoperation.h"
#include "platform/keel/jivdefaultoperation.h"
#include "platform/remote/jivremotemessage.h"
#include "platform/remote/jivremoteqobject.h"
#include "platform/remote/jivremoteserver.h"
#include "gui/models/tarnsqlobservationmodel.h"
#include "tests/engine/enginetestenvironment.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

class Emitter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count)

public:
    int count() const { return 42; }

signals:
    void observation(JivVariant observation);
};

class Counter : public QObject
{
    Q_OBJECT

public:
    std::atomic<qint64> received{0};

public slots:
    void addObservation(JivVariant) { received.fetch_add(1, std::memory_order_relaxed); }
    void takeStates(QVariantList) {}
};

JivVariant defectObservation(int index)
{
    TarnLocationObservation o(1200 + index % 300, 800, 24, 18);
    o.setTime(QDateTime::currentDateTimeUtc());
    o.setSource(2);
    o.setProductId(1715941800123);
    o.setIndex(index);
    o.setXResolution(0.3);
    o.setData(Tarn::ClassificationRole, JivVariant(JivMatrix<int>(1, 2, {4, 9})));
    o.setData(Tarn::DefectAreaRole, JivVariant(12.5));
    o.setData2(Tarn::DefectCountRole, 3, JivVariant(7));
    return JivVariant::fromValue(o, Tarn::LocationObservation);
}

std::vector<JivVariant> defectObservations(int count)
{
    std::vector<JivVariant> values;
    for (int i = 0; i < count; ++i)
        values.push_back(defectObservation(i));
    return values;
}

void waitFor(const std::vector<std::unique_ptr<Counter>>& counters, qint64 total)
{
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (const auto& counter : counters) {
        while (counter->received.load(std::memory_order_relaxed) < total && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

// The thread the proxies live in: it runs an event loop, in which their signals arrive.
class ClientThread
{
public:
    ClientThread()
    {
        _thread.start();
        _context.moveToThread(&_thread);
    }
    ~ClientThread()
    {
        _thread.quit();
        _thread.wait();
    }
    // Runs f in the client thread and waits for it.
    template<typename F>
    void run(F f)
    {
        QMetaObject::invokeMethod(&_context, f, Qt::BlockingQueuedConnection);
    }

private:
    QThread _thread;
    QObject _context;
};

// Proxies of one address with a counter each, made and deleted in a client thread.
class ClientProxies
{
public:
    ClientProxies(ClientThread& thread, const QString& address, int count,
                  const std::function<void(QObject* proxy, Counter* counter)>& wire)
        : _thread(thread)
    {
        _thread.run([&] {
            for (int i = 0; i < count; ++i) {
                proxies.push_back(std::make_unique<JivRemoteQObject<QObject>>(address));
                counters.push_back(std::make_unique<Counter>());
                wire(proxies.back().get(), counters.back().get());
            }
        });
    }
    ~ClientProxies()
    {
        _thread.run([this] {
            proxies.clear();
            counters.clear();
        });
    }

    std::vector<std::unique_ptr<JivRemoteQObject<QObject>>> proxies;
    std::vector<std::unique_ptr<Counter>> counters;

private:
    ClientThread& _thread;
};

// The emitter in its own thread, served on a free loopback port.
struct ServedEmitter
{
    ServedEmitter()
    {
        thread.start();
        emitter.moveToThread(&thread);
        server.serveObject("/tarn/", &emitter);
        server.listen(QHostAddress(QHostAddress::LocalHost), 0);
    }
    ~ServedEmitter()
    {
        server.close();
        thread.quit();
        thread.wait();
    }
    QString address() const { return QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(server.serverPort()); }

    // Emits count observations in the emitter's thread; the seconds it spent emitting.
    double emitBatch(const std::vector<JivVariant>& values)
    {
        double seconds = 0;
        QMetaObject::invokeMethod(&emitter, [this, &values, &seconds] {
            const auto begin = Clock::now();
            for (const JivVariant& value : values)
                emit emitter.observation(value);
            seconds = secondsSince(begin);
        }, Qt::BlockingQueuedConnection);
        return seconds;
    }

    // Emits values and waits until every counter has had them (sent counts them in): the
    // seconds from the first emission to the last delivery; emitting gets the emitter's.
    double deliver(const std::vector<JivVariant>& values, const std::vector<std::unique_ptr<Counter>>& counters,
                   qint64& sent, double& emitting)
    {
        const auto begin = Clock::now();
        emitting += emitBatch(values);
        sent += qint64(values.size());
        waitFor(counters, sent);
        return secondsSince(begin);
    }

    // Emits values in the emitter's thread from an emitter nobody serves, straight into
    // receiver's addObservation (a counter of that thread's without one): the seconds.
    double emitLocally(const std::vector<JivVariant>& values, QObject* receiver = nullptr)
    {
        double seconds = 0;
        QMetaObject::invokeMethod(&emitter, [&values, &seconds, receiver] {
            Emitter local;
            Counter counter;
            QObject::connect(&local, SIGNAL(observation(JivVariant)), receiver ? receiver : &counter,
                             SLOT(addObservation(JivVariant)), Qt::DirectConnection);
            const auto begin = Clock::now();
            for (const JivVariant& value : values)
                emit local.observation(value);
            seconds = secondsSince(begin);
        }, Qt::BlockingQueuedConnection);
        return seconds;
    }

    QThread thread;
    Emitter emitter;
    JivRemoteServer server;
};

void BM_ObservationDelivery(benchmark::State& state)
{
    const int clients = int(state.range(0));
    const std::vector<JivVariant> values = defectObservations(10000);

    ServedEmitter served;
    ClientThread client;
    ClientProxies clientProxies(client, served.address(), clients, [](QObject* proxy, Counter* counter) {
        QObject::connect(proxy, SIGNAL(observation(JivVariant)), counter, SLOT(addObservation(JivVariant)),
                         Qt::DirectConnection);
    });
    const auto& counters = clientProxies.counters;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // subscriptions reach the server

    double remoteSeconds = 0, remoteEmitSeconds = 0, localEmitSeconds = 0;
    qint64 sent = 0;
    for (auto _ : state) {
        // Reference: the same emission in the same thread to one in-process receiver,
        // connected directly, from an emitter nobody serves.
        localEmitSeconds += served.emitLocally(values);
        const double seconds = served.deliver(values, counters, sent, remoteEmitSeconds);
        remoteSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["obs/s per client"] = double(sent) / remoteSeconds;
    state.counters["emit us/obs"] = 1e6 * remoteEmitSeconds / double(sent);
    state.counters["local emit us/obs"] = 1e6 * localEmitSeconds / double(sent);
    state.counters["emit vs local"] = remoteEmitSeconds / localEmitSeconds;
}

// The remote observation model as the client makes it for an engine without a store.
std::unique_ptr<TarnObservationModel> remoteModel()
{
    return std::make_unique<TarnSqlObservationModel>(QString());
}

void BM_ObservationsIntoModel(benchmark::State& state)
{
    const std::vector<JivVariant> values = defectObservations(10000);

    ServedEmitter served;
    ClientThread client;
    std::unique_ptr<TarnObservationModel> model;
    // The counter, connected after the model, tells when the model has had them all.
    ClientProxies clientProxies(client, served.address(), 1, [&model](QObject* proxy, Counter* counter) {
        model = remoteModel();
        QObject::connect(proxy, SIGNAL(observation(JivVariant)), model.get(), SLOT(addObservation(JivVariant)),
                         Qt::DirectConnection);
        QObject::connect(proxy, SIGNAL(observation(JivVariant)), counter, SLOT(addObservation(JivVariant)),
                         Qt::DirectConnection);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The reference: a model of the same class in the client thread, fed by the emitting
    // thread directly, as a local engine feeds it.
    std::unique_ptr<TarnObservationModel> localModel;
    client.run([&localModel] { localModel = remoteModel(); });

    double remote = 0, local = 0, emitting = 0;
    qint64 sent = 0;
    for (auto _ : state) {
        local += served.emitLocally(values, localModel.get());
        const double seconds = served.deliver(values, clientProxies.counters, sent, emitting);
        remote += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["remote obs/s"] = double(sent) / remote;
    state.counters["in-process obs/s"] = double(sent) / local;
    state.counters["remote vs in-process"] = local / remote;
    state.counters["received"] = double(clientProxies.counters.front()->received.load()) / double(sent);
    client.run([&] {
        model.reset();
        localModel.reset();
    });
}

// What the emitting thread pays per observation before any client: the signal frame.
void BM_EncodeObservation(benchmark::State& state)
{
    const JivVariant value = defectObservation(17);
    JivRemoteMessage message;
    message.kind = JivRemoteMessage::Signal;
    message.path = "/tarn/";
    message.name = "observation(JivVariant)";
    for (auto _ : state) {
        message.values = {QVariant::fromValue(value)};
        benchmark::DoNotOptimize(message.encodeFrame());
    }
    state.counters["bytes"] = double(message.encodeFrame().size());
}

void BM_PropertyRead(benchmark::State& state)
{
    ServedEmitter served;
    JivRemoteQObject<QObject> proxy(served.address());
    constexpr int reads = 200;
    double remote = 0, local = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        for (int i = 0; i < reads; ++i)
            benchmark::DoNotOptimize(proxy.property("count"));
        const double seconds = secondsSince(begin);
        remote += seconds;
        state.SetIterationTime(seconds);
        begin = Clock::now();
        for (int i = 0; i < reads; ++i) {
            QVariant value;
            QMetaObject::invokeMethod(&served.emitter, [&] { value = served.emitter.property("count"); },
                                      Qt::BlockingQueuedConnection);
            benchmark::DoNotOptimize(value);
        }
        local += secondsSince(begin);
    }
    const double count = double(state.iterations()) * reads;
    state.counters["round trip us"] = 1e6 * remote / count;
    state.counters["in-process us"] = 1e6 * local / count;
    state.counters["vs in-process"] = remote / local;
}

// A peer that writes reads of "count" as fast as the server takes them and never reads.
class Pipeliner
{
public:
    explicit Pipeliner(quint16 port)
        : _thread([this, port] {
              QTcpSocket socket;
              socket.setReadBufferSize(4096);
              socket.connectToHost(QStringLiteral("127.0.0.1"), port);
              if (!socket.waitForConnected(5000))
                  return;
              JivRemoteMessage request;
              request.kind = JivRemoteMessage::Get;
              request.path = "/tarn/";
              request.name = "count";
              quint32 id = 0;
              while (!_stop.load()) {
                  if (socket.bytesToWrite() < 1024 * 1024) {
                      QByteArray batch;
                      for (int i = 0; i < 1000; ++i) {
                          request.id = ++id;
                          batch += request.encodeFrame();
                      }
                      socket.write(batch);
                  }
                  socket.waitForBytesWritten(20);
              }
          })
    {
    }
    ~Pipeliner()
    {
        _stop.store(true);
        _thread.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

void BM_PropertyReadBesidePipeliner(benchmark::State& state)
{
    ServedEmitter served;
    JivRemoteQObject<QObject> proxy(served.address());
    constexpr int reads = 200;
    const auto readAll = [&proxy] {
        const auto begin = Clock::now();
        for (int i = 0; i < reads; ++i)
            benchmark::DoNotOptimize(proxy.property("count"));
        return secondsSince(begin);
    };
    double idle = 0, beside = 0;
    for (auto _ : state) {
        idle += readAll();
        Pipeliner pipeliner(served.server.serverPort());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));   // its requests fill every buffer
        const double seconds = readAll();
        beside += seconds;
        state.SetIterationTime(seconds);
    }
    const double count = double(state.iterations()) * reads;
    state.counters["idle us"] = 1e6 * idle / count;
    state.counters["beside us"] = 1e6 * beside / count;
    state.counters["vs idle"] = beside / idle;
}

constexpr int framesPerIteration = 32;

void BM_EngineServed(benchmark::State& state)
{
    static bool environment = false;
    if (!environment) {
        qputenv("QUALON_BUILD_DIR", QUALON_BUILD_DIR);
        EngineTestEnvironment::setUp();
        environment = true;
    }
    const int clients = int(state.range(0));
    std::unique_ptr<JivEngine> created(JivKeel::createResource<JivEngine>("TarnQualonEngine"));
    auto* engine = qobject_cast<TarnQualonEngine*>(created.get());
    if (!engine) {
        state.SkipWithError("TarnQualonEngine cannot be created");
        return;
    }
    EngineTestDriver* camera = BenchTestEngine::configure(engine, QString(), std::max(1, QThread::idealThreadCount()));
    std::atomic<qint64> observations{0};
    QObject::connect(engine, &TarnQualonEngine::observation, engine, [&observations](JivVariant) {
        observations.fetch_add(1, std::memory_order_relaxed);
    }, Qt::DirectConnection);

    const auto run = [&] {
        const auto begin = Clock::now();
        engine->execute();
        camera->grab(framesPerIteration);
        engine->stop();
        const bool stopped = engine->wait(JivOperation::Stopped, 60000);
        QCoreApplication::processEvents();
        return stopped ? secondsSince(begin) : -1.0;
    };

    auto server = std::make_unique<JivRemoteServer>();
    server->serveObject("/tarn/", engine);
    server->setDroppableSignals({"image(JivVariant)"});
    server->listen(QHostAddress(QHostAddress::LocalHost), 0);
    const QString address = QStringLiteral("tcp://127.0.0.1:%1/tarn/").arg(server->serverPort());

    ClientThread client;
    double alone = 0, served = 0;
    qint64 delivered = 0;
    for (auto _ : state) {
        const double reference = run();
        auto clientProxies = std::make_unique<ClientProxies>(client, address, clients, [](QObject* proxy, Counter* counter) {
            for (const char* signal : {SIGNAL(observation(JivVariant)), SIGNAL(image(JivVariant))})
                QObject::connect(proxy, signal, counter, SLOT(addObservation(JivVariant)), Qt::DirectConnection);
            QObject::connect(proxy, SIGNAL(digitalOutputStates(QVariantList)), counter, SLOT(takeStates(QVariantList)),
                             Qt::QueuedConnection);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const double withClients = run();
        if (reference < 0 || withClients < 0) {
            state.SkipWithError("the engine did not stop");
            return;
        }
        alone += reference;
        served += withClients;
        state.SetIterationTime(withClients);
        for (const auto& counter : clientProxies->counters)
            delivered += counter->received.load();
        clientProxies.reset();
    }
    server.reset();
    const double frames = double(state.iterations()) * framesPerIteration;
    state.counters["frames/s served"] = frames / served;
    state.counters["frames/s alone"] = frames / alone;
    state.counters["served vs alone"] = alone / served;
    state.counters["obs per client"] = clients ? double(delivered) / clients / double(state.iterations()) : 0.0;
}

} // namespace

BENCHMARK(BM_ObservationDelivery)->Arg(1)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ObservationsIntoModel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeObservation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PropertyRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyReadBesidePipeliner)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_EngineServed)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

#include "bench_jivremote.moc"
