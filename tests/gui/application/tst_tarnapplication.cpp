// TarnApplication with an engine made in this process by class name (HarnessEngine):
// construction from the command line and "config.ini", language, connection and its
// failures, clock offset, digital outputs and acknowledgement, and the view services.
// The layer clock is a test clock for the whole run (currentDateTime() never goes back,
// so one time line serves every test); each test starts two minutes after the last.
#include "tests/gui/application/guitestpresets.h"
#include "tests/gui/guitestmain.h"
#include "tests/support/tarngui/observationfeed.h"

#include "gui/models/tarnobservationmodel.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarnunits.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "platform/core/jivlog.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnpagemanager.h"

#include <QDir>
#include <QPointer>

#include <algorithm>
#include <numeric>
#include <QSignalSpy>

namespace {

// Builds a new settings object for each read, so a test sees what the application has stored by
// then and not a value kept from an earlier read.
QString setting(const char* key)
{
    return TarnClientSettings().value(QLatin1String(key)).toString();
}

// Asks the connection again on each call, because a reconnection replaces the engine. Null without
// a connection or with an engine of another class, so the tests dereference it only after
// connectToServer() has succeeded.
HarnessEngine* engine()
{
    return qobject_cast<HarnessEngine*>(connection()->engine());
}

// The shape setOutputChannels() is given here: n by 1, so {0, 2} becomes 2 by 1 and an empty list
// 0 by 1. The size is narrowed because a list counts in qsizetype.
JivMatrix<int> column(const QList<int>& values)
{
    return JivMatrix<int>(int(values.size()), 1, values);
}

TarnClassInfo classInfo(int id, const QString& name, const QColor& color, const QList<int>& channels)
{
    TarnClassInfo info;
    info.setClassId(id);
    info.setName(name);
    info.setColor(color);
    info.setOutputChannels(column(channels));
    return info;
}

// The output acknowledgement's state of a defect with these channels, detected then, as
// a live model holds it.
Tarn::AcknowledgementState acknowledgementOf(const QList<int>& channels, const QDateTime& time)
{
    // The one defect goes through a model of its own, apart from the connection's, and is found
    // again under product id 0. The state is returned by value, so it outlives the model, which
    // ends with this function.
    ObservationFeed::Defect defect;
    defect.outputs = channels;
    defect.time = time;
    TarnObservationModel model;
    ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{defect});
    return app()->outputAcknowledgement()->state(model.firstDefect(ObservationFeed::productId(0)));
}

} // namespace

// All tests share one application object, and Qt Test runs the slots in the order they are
// declared, which matters here: beforeAnyConnection() needs an application that has not connected
// yet, the next test needs the Finnish of the command line, and languages() leaves English behind
// for the texts compared later. Each test, and each data row, runs between init() and cleanup():
// presets are set first, connectToServer() then makes an engine from them, and the test drives
// that engine and watches the application's signals.
class TstTarnApplication : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Assigns the whole set, so a preset changed by one test or data row does not reach the
        // next. Tests change presets before they connect, since the engine is made during
        // connectToServer().
        HarnessEngine::presets() = applicationTestPresets();
        // Has to exceed the largest clock lead a test sets up. After the row with an offset of
        // 60.99 s, currentDateTime() may have handed out a time that far ahead; 120 s later the
        // clock has passed it, and the time is not held back in the next test.
        testClock()->advanceMilliseconds(120000);
        connection()->setAddress(QStringLiteral("HarnessEngine"));
    }
    void cleanup()
    {
        // The count is read directly after the call, without running the event loop: disconnecting
        // has to destroy the engine before it returns, not at some later time.
        app()->disconnectFromServer();
        QCOMPARE(HarnessEngine::aliveCount(), 0);
    }

    void beforeAnyConnection()
    {
        QCOMPARE(connection()->productWidth(), 4096.0);
        QCOMPARE(connection()->pixelSize(), QSizeF(1.0, 1.0));
        QCOMPARE(app()->serverVersion(), QStringLiteral("Not available"));
        connection()->setPixelSize(QSizeF(3.0, 3.0)); // without an engine: nothing
        QCOMPARE(connection()->productWidth(), 4096.0);
        QCOMPARE(app()->clientVersion(), QStringLiteral("3.3.0"));
        QVERIFY(connection()->engine() == nullptr);
        QVERIFY(connection()->model() == nullptr);
    }

    void constructedFromCommandLineAndConfiguration()
    {
        QVERIFY(app() == qApp);
        // "-l fi class://HarnessEngine" wins over the configured address.
        QCOMPARE(connection()->address(), QStringLiteral("HarnessEngine"));
        QCOMPARE(app()->language(), QLocale::Finnish);
        // The configuration text in main() has no "lang" entry, so the stored value shows that a
        // language given with "-l" is saved as well as applied.
        QCOMPARE(setting("lang"), QStringLiteral("fi"));
        // The process carries the store's names, so a plain QSettings is the same store.
        QCOMPARE(QSettings().fileName(), TarnClientSettings().fileName());
        // Compares a translated text because language() alone would also be right with no
        // translation loaded.
        QCOMPARE(TarnGui::timeName(30), QStringLiteral("juuri nyt"));
        // The configuration file's answers reach the views unchanged.
        QVERIFY(!app()->checkVisibility(QStringLiteral("rules.rulesView")));
        // The configuration has no entry for this view: what is not listed under "pagesVisibility"
        // counts as visible.
        QVERIFY(app()->checkVisibility(QStringLiteral("rules.classesView")));
        QCOMPARE(app()->styleSheets(), (QStringList{"a.qss", "b.qss"}));
        // The pages of the plug-in it loads make the page table.
        QStringList offered;
        for (const TarnPageDescriptor& page : TarnPageManager::pages()) {
            if (page.isOffered())
                offered << QString::fromLatin1(page.className());
        }
        // Without this check two empty lists would compare equal below, and a plug-in that brought
        // no pages would go unnoticed.
        QVERIFY(!offered.isEmpty());
        QStringList classes = app()->resourceNames();
        // Both lists are sorted because only their contents have to agree, not the order in which
        // the two sources name the pages.
        std::sort(offered.begin(), offered.end());
        std::sort(classes.begin(), classes.end());
        QCOMPARE(classes, offered);
        QCOMPARE(TarnApplication::appPath(), QCoreApplication::applicationDirPath());
    }

    void languages()
    {
        QCOMPARE(app()->languages(), (QList<QLocale::Language>{QLocale::English, QLocale::German, QLocale::Finnish}));
        app()->setLanguage(QLocale::German);
        // 120 seconds read as two minutes. The text is fetched right after setLanguage(), so the
        // new translation has to be in use as soon as that call returns.
        QCOMPARE(TarnGui::timeName(120), QStringLiteral("vor 2 min"));
        // The platform's widgets and Qt's own dialogs speak the same language.
        QCOMPARE(QCoreApplication::translate("JivDefaultImageViewportAdapter", "%1 x %2 pixels"),
                 QStringLiteral("%1 x %2 Pixel"));
        // This context belongs to Qt's own catalogue, which is separate from the application's and
        // has to be switched along with it.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        // No file for Swedish: untranslated, but chosen and saved.
        app()->setLanguage(QLocale::Swedish);
        QCOMPARE(app()->language(), QLocale::Swedish);
        QCOMPARE(setting("lang"), QStringLiteral("sv"));
        QCOMPARE(TarnGui::timeName(120), QStringLiteral("2 min ago"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // Also restores the language for the tests that follow, which compare English texts such
        // as "No output" and the clock skew message.
        app()->setLanguage(QLocale::English);
        QCOMPARE(setting("lang"), QStringLiteral("en"));
    }

    void notifyLogsPlatformExceptions()
    {
        // A local class cannot carry Q_OBJECT and needs none here, as it only overrides event().
        // The exception leaves event() while the application is delivering, which is where it has
        // to be caught: Qt does not support exceptions passing through its event loop.
        class Thrower : public QObject
        {
        public:
            bool event(QEvent* e) override
            {
                if (e->type() == QEvent::User)
                    throw JivException(QStringLiteral("broken"), QStringLiteral("somewhere:12"));
                return QObject::event(e);
            }
        } thrower;
        Jiv::LogCapture log;
        QEvent event(QEvent::User);
        // sendEvent() returns what the application's notify() returns. False means that the
        // exception was caught there and the event counts as not handled; the logged line puts the
        // exception's second argument before its first.
        QVERIFY(!QCoreApplication::sendEvent(&thrower, &event));
        QCOMPARE(log.count("Orvo", QtCriticalMsg, QStringLiteral("somewhere:12: broken")), 1);
        // The loop goes on.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        QTRY_VERIFY(ran);
    }

    void connectsToEngineInThisProcess()
    {
        TarnClassInfo known = classInfo(7, QStringLiteral("Hole"), Qt::red, {0});
        // Set before connecting, because the class catalogue is filled from the engine's
        // classifier while the connection is being made.
        HarnessEngine::presets().classifier.setClassInfos({known});
        QSignalSpy established(app(), &TarnApplication::connectionEstablished);
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        QVERIFY(app()->connectToServer());
        QVERIFY(engine());
        QCOMPARE(engine()->state(), JivOperation::Running);
        QVERIFY(qobject_cast<TarnObservationModel*>(connection()->model()));
        // The application is the model's adapter, which is how defects get their display texts on
        // the way in. The cast gives both sides the same pointer type, as QCOMPARE requires.
        QCOMPARE(connection()->model()->adapter(), static_cast<TarnAbstractObservationModel::Adapter*>(app()));
        QVERIFY(!connection()->isRemote());
        QCOMPARE(established.count(), 1);
        QCOMPARE(lost.count(), 0);
        QCOMPARE(app()->outputAcknowledgement()->states(), (QList<int>{0, 0, 0}));
        // Three default-constructed, that is null, times: the list already has one entry for each
        // output the engine reports, though nothing has been acknowledged.
        QCOMPARE(app()->outputAcknowledgement()->acknowledgementTimes(), QList<QDateTime>(3));
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")).size(), 1);
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")).at(0).name(), QStringLiteral("Hole"));
        QCOMPARE(connection()->productWidth(), 1024.0);
        QCOMPARE(connection()->pixelSize(), QSizeF(0.5, 0.25));
        QCOMPARE(app()->serverVersion(), QStringLiteral("9.8.7"));
        QCOMPARE(setting("serverAddress"), QStringLiteral("HarnessEngine"));

        // The width follows the pixel width in proportion: going from 0.5 to 0.25 halves 1024 to
        // 512. The second component stays at 0.25 and plays no part.
        connection()->setPixelSize(QSizeF(0.25, 0.25));
        QCOMPARE(connection()->productWidth(), 512.0);
    }

    void observationsReachTheModelDecorated()
    {
        HarnessEngine::presets().classifier.setClassInfos({classInfo(7, QStringLiteral("Hole"), Qt::red, {0, 2})});
        QVERIFY(app()->connectToServer());
        TarnAbstractObservationModel* model = connection()->model();
        QSignalSpy started(model, &TarnAbstractObservationModel::productStarted);
        QSignalSpy added(model, &TarnAbstractObservationModel::defectsAdded);
        ObservationFeed::Placed defect;
        defect.classes = {7};
        // Differs on purpose from the class's channels {0, 2}. The text expected below is "1, 3",
        // so it comes from the class, with channels counted from one for display; the defect's own
        // list would give "1".
        defect.outputs = {0};
        ObservationFeed::feed(engine(), {ObservationFeed::placedDefect(1234, 0, defect)});
        // Waits with the event loop running, since the observation need not have reached the model
        // when feed() returns. Once the defect is there, its product must have been announced
        // exactly once.
        QTRY_COMPARE(added.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(model->productCount(), 1);
        QCOMPARE(model->firstProduct()->width(), connection()->productWidth());
        const TarnDefectIterator first = added.at(0).at(0).value<TarnDefectIterator>();
        QVERIFY(first.isValid());
        QCOMPARE(first->data(Tarn::DefectOutputsTextRole).value<QString>(), QStringLiteral("1, 3"));
        QVERIFY(first == model->firstDefect(1234));
        // The model goes with the connection; the iterator stays, invalid.
        app()->disconnectFromServer();
        QVERIFY(!first.isValid());
    }

    void failedConnections_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("failExecute");
        // How many "Cannot create an instance" lines are expected. The last row expects none
        // because that engine is created and fails only when it is started.
        QTest::addColumn<int>("warnings");
        QTest::newRow("unknown class") << "NoSuchEngine" << false << 1;
        QTest::newRow("class that is no engine") << "TarnObservationModel" << false << 1;
        QTest::newRow("engine that does not start") << "HarnessEngine" << true << 0;
    }
    void failedConnections()
    {
        QFETCH(QString, address);
        QFETCH(bool, failExecute);
        QFETCH(int, warnings);
        // Each address is tried from a disconnected state and again over a working connection. In
        // the second case the failed attempt costs the old connection too: one connectionLost, and
        // no engine or model left.
        for (const bool connectedBefore : {false, true}) {
            // The first pass may have left this preset true, and with it the good connection that
            // the second pass starts from could not be made.
            HarnessEngine::presets().failExecute = false;
            connection()->setAddress(QStringLiteral("HarnessEngine"));
            if (connectedBefore)
                QVERIFY(app()->connectToServer());
            // Created after the good connection is up, so it counts only what the failing attempt
            // emits.
            QSignalSpy lost(app(), &TarnApplication::connectionLost);
            HarnessEngine::presets().failExecute = failExecute;
            connection()->setAddress(address);
            Jiv::LogCapture log;
            QVERIFY(!app()->connectToServer());
            QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("Cannot create an instance of %1.").arg(address)),
                     warnings);
            QVERIFY(connection()->engine() == nullptr);
            QVERIFY(connection()->model() == nullptr);
            QCOMPARE(HarnessEngine::aliveCount(), 0);
            QCOMPARE(lost.count(), connectedBefore ? 1 : 0);
        }
        // The last good address stays saved.
        QCOMPARE(setting("serverAddress"), QStringLiteral("HarnessEngine"));
    }

    void reconnectionReplacesEngineAndModel()
    {
        QVERIFY(app()->connectToServer());
        // A QPointer turns null when its object is destroyed, so these two tell whether the old
        // objects are really gone and not merely replaced in the connection.
        QPointer<QObject> oldEngine = connection()->engine();
        QPointer<TarnAbstractObservationModel> oldModel = connection()->model();
        QObject::connect(app(), &TarnApplication::connectionEstablished, this, [&] {
            // By the time the new connection is announced, the old objects are gone.
            QVERIFY(oldEngine.isNull());
            QVERIFY(oldModel.isNull());
        });
        QVERIFY(app()->connectToServer());
        // The lambda holds references to locals of this function, while both the application and
        // the test object live on. Left connected, it would read dead variables at the next test's
        // connection.
        QObject::disconnect(app(), &TarnApplication::connectionEstablished, this, nullptr);
        QVERIFY(oldEngine.isNull());
        QVERIFY(connection()->engine());
        QCOMPARE(HarnessEngine::aliveCount(), 1);
    }

    void localEngineIsNeverDropped()
    {
        QVERIFY(app()->connectToServer());
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        // An hour passes without a sign of life from the engine. checkHealth() is called directly,
        // so the test depends on no timer, and must still keep an engine that lives in this
        // process.
        testClock()->advanceMilliseconds(60 * 60 * 1000);
        connection()->checkHealth();
        QCOMPARE(lost.count(), 0);
        QVERIFY(connection()->engine());
    }

    void clockOffset_data()
    {
        QTest::addColumn<qint64>("engineAhead");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("message");
        // In all rows the measured offset is 10 ms below the engine's lead: 0 gives -10, and 9995
        // gives 9985. Exact values can be compared because the test clock moves only when a test
        // advances it.
        QTest::newRow("same clock") << Q_INT64_C(0) << Q_INT64_C(-10) << QString();
        QTest::newRow("9.995 s ahead") << Q_INT64_C(9995) << Q_INT64_C(9985) << QString();
        // The limit applies to the offset's size, in either direction: 9.985 s in the row above
        // stays silent, 10.03 s here is reported. The message gives whole seconds, cut off and not
        // rounded, as the next row shows: 60.99 s reads as 60.
        QTest::newRow("10.02 s behind") << Q_INT64_C(-10020) << Q_INT64_C(-10030)
                                        << "The clock skew between this computer and the server is 10 seconds.";
        QTest::newRow("a minute ahead") << Q_INT64_C(61000) << Q_INT64_C(60990)
                                        << "The clock skew between this computer and the server is 60 seconds.";
    }
    void clockOffset()
    {
        QFETCH(qint64, engineAhead);
        QFETCH(qint64, offset);
        QFETCH(QString, message);
        // Has to be set before connecting, as the offset is measured while the connection is made;
        // the checks below make no further measurement until checkClockSkew().
        HarnessEngine::presets().clockAhead = engineAhead;
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        QVERIFY(app()->connectToServer());
        QCOMPARE(connection()->clockOffset(), offset);
        if (message.isEmpty()) {
            QCOMPARE(messages.count(), 0);
        } else {
            QCOMPARE(messages.count(), 1);
            QCOMPARE(messages.at(0), (QList<QVariant>{message, 1, 0}));
        }
        // An engine without a valid time leaves the offset alone, silently.
        engine()->values().invalidTime = true;
        connection()->checkClockSkew();
        QCOMPARE(connection()->clockOffset(), offset);
        // The count has not moved: the failed measurement neither repeats the earlier message nor
        // adds one of its own.
        QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
    }

    void currentDateTimeNeverGoesBack()
    {
        // Cancels the 10 ms that a measurement takes off, so the offset is exactly 0 and the
        // connection's time equals the test clock's.
        HarnessEngine::presets().clockAhead = 10;
        QVERIFY(app()->connectToServer());
        QCOMPARE(connection()->clockOffset(), Q_INT64_C(0));
        const QDateTime before = connection()->currentDateTime();
        QCOMPARE(before, testClock()->currentDateTimeUtc().toLocalTime());
        QCOMPARE(connection()->currentDateTimeUtc(), before.toUTC());
        QCOMPARE(connection()->currentDateTimeUtc().timeSpec(), Qt::UTC);

        // A new measurement 2 s lower: the time stands still for about 2 s.
        engine()->setClockAhead(-1990);
        // Measures -1990 - 10 = -2000. With T for the time in "before", the corrected clock now
        // reads T - 2000 ms, and T has already been handed out.
        connection()->checkClockSkew();
        QCOMPARE(connection()->clockOffset(), Q_INT64_C(-2000));
        // The corrected clock reads T - 1000 ms, so T is returned again. After 999 ms more it is
        // at T - 1, still held; after the last 2 ms it is at T + 1, the first value that may be
        // shown.
        testClock()->advanceMilliseconds(1000);
        QCOMPARE(connection()->currentDateTime(), before);
        testClock()->advanceMilliseconds(999);
        QCOMPARE(connection()->currentDateTime(), before);
        testClock()->advanceMilliseconds(2);
        QCOMPARE(connection()->currentDateTime(), before.addMSecs(1));
    }

    void statusUpdates_data()
    {
        // Updates in order, then the signals of the last one.
        QTest::addColumn<QList<QVariantList>>("updates");
        QTest::addColumn<int>("statesChanged");
        QTest::addColumn<int>("acknowledgementChanged");
        QTest::addColumn<bool>("needsAcknowledgement");
        // State 3 is an output waiting for acknowledgement and state 2 one that has been
        // acknowledged, so the last column is true where the final update contains a 3. The
        // acknowledgement signal is expected only when that answer changes, not whenever the
        // states do.
        QTest::newRow("same states twice") << QList<QVariantList>{{0, 1}, {0, 1}} << 0 << 0 << false;
        QTest::newRow("[0, 3] after [0, 1]") << QList<QVariantList>{{0, 1}, {0, 3}} << 1 << 1 << true;
        // The first channel changes, so the states are announced, but the second waits before and
        // after: the need for acknowledgement is the same and its signal stays out.
        QTest::newRow("still waiting") << QList<QVariantList>{{0, 3}, {1, 3}} << 1 << 0 << true;
        QTest::newRow("acknowledged") << QList<QVariantList>{{0, 3}, {0, 2}} << 1 << 1 << false;
        // The first two states are equal; the additional channel alone makes the list a different
        // one.
        QTest::newRow("more channels") << QList<QVariantList>{{0, 1}, {0, 1, 0}} << 1 << 0 << false;
        // Values are compared after conversion to int, so the texts "0" and "1" count as the same
        // states and nothing is emitted.
        QTest::newRow("text values convert") << QList<QVariantList>{{0, 1}, {QStringLiteral("0"), QStringLiteral("1")}}
                                             << 0 << 0 << false;
    }
    void statusUpdates()
    {
        QFETCH(QList<QVariantList>, updates);
        QFETCH(int, statesChanged);
        QFETCH(int, acknowledgementChanged);
        QFETCH(bool, needsAcknowledgement);
        HarnessEngine::presets().outputStates = {0, 0};
        QVERIFY(app()->connectToServer());
        // What a receiver of either signal reads: the update it is told of, whole.
        TarnOutputAcknowledgement* outputs = app()->outputAcknowledgement();
        QList<QPair<QList<int>, bool>> seen;
        // Reads both properties whichever signal arrives. This fails if one signal goes out before
        // the other property has been brought up to date.
        const auto look = [&] { seen.append({outputs->states(), outputs->needsAcknowledgement()}); };
        connect(outputs, &TarnOutputAcknowledgement::statesChanged, this, look);
        connect(outputs, &TarnOutputAcknowledgement::acknowledgementStateChanged, this, look);
        for (qsizetype i = 0; i < updates.size(); ++i) {
            // New spies for each update: the earlier updates only set the scene, and what they
            // emit must not be counted for the last one.
            QSignalSpy states(outputs, &TarnOutputAcknowledgement::statesChanged);
            QSignalSpy acknowledgement(outputs, &TarnOutputAcknowledgement::acknowledgementStateChanged);
            seen.clear();
            engine()->emitOutputStates(updates.at(i));
            if (i == updates.size() - 1) {
                QCOMPARE(states.count(), statesChanged);
                QCOMPARE(acknowledgement.count(), acknowledgementChanged);
                for (const auto& [statesSeen, waitingSeen] : std::as_const(seen)) {
                    QCOMPARE(statesSeen, outputs->states());
                    QCOMPARE(waitingSeen, needsAcknowledgement);
                }
            }
        }
        // The slots refer to locals of this function, and the test object they are bound to
        // outlives it. They have to go before cleanup() and later tests cause more signals.
        disconnect(outputs, nullptr, this, nullptr);
        QCOMPARE(app()->outputAcknowledgement()->needsAcknowledgement(), needsAcknowledgement);
        QCOMPARE(app()->outputAcknowledgement()->states().size(), updates.last().size());
    }

    void acknowledgementDrivesTheEngine()
    {
        HarnessEngine::presets().outputStates = {3, 1, 2};
        QVERIFY(app()->connectToServer());
        engine()->emitCurrentOutputStates();
        QVERIFY(app()->outputAcknowledgement()->needsAcknowledgement());
        QSignalSpy acknowledgement(app()->outputAcknowledgement(),
                                   &TarnOutputAcknowledgement::acknowledgementStateChanged);
        QSignalSpy states(app()->outputAcknowledgement(), &TarnOutputAcknowledgement::statesChanged);
        testClock()->advanceMilliseconds(5000);
        app()->acknowledgeOutputs();
        QCOMPARE(acknowledgement.count(), 2);
        // The waiting output goes from 3 to 2 at once, before the engine has been told. The pulsed
        // output, state 1, is left as it is.
        QCOMPARE(app()->outputAcknowledgement()->states(), (QList<int>{2, 1, 2}));
        const QDateTime now = connection()->currentDateTimeUtc();
        QCOMPARE(app()->outputAcknowledgement()->acknowledgementTime(0), now);
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(1).isNull());
        // The output already in state 2 is acknowledged again: it gets the new time and, below,
        // its own call to the engine. Indexes outside the list, -1 and 3 here, give a null time.
        QCOMPARE(app()->outputAcknowledgement()->acknowledgementTime(2), now);
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(-1).isNull());
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(3).isNull());
        // The call is queued: it reaches the engine when the loop runs.
        QVERIFY(engine()->outputCalls().isEmpty());
        QTRY_COMPARE(engine()->outputCalls(), (QList<QPair<int, bool>>{{0, false}, {2, false}}));

        // The next update re-emits both signals, even with exactly these states.
        acknowledgement.clear();
        engine()->emitOutputStates({2, 1, 2});
        // This spy is not cleared, so a total of 1 also says that acknowledgeOutputs() itself
        // emitted no statesChanged.
        QCOMPARE(states.count(), 1);
        QCOMPARE(acknowledgement.count(), 1);
        QVERIFY(!app()->outputAcknowledgement()->needsAcknowledgement());
        engine()->emitCurrentOutputStates();
        // Still 1: the acknowledgement forces a single repeat, after which unchanged states are
        // silent again.
        QCOMPARE(states.count(), 1);
    }

    void acknowledgementBeyondTheChannelsOfTheConnection()
    {
        HarnessEngine::presets().outputStates = {0};
        QVERIFY(app()->connectToServer());
        // The connection started with one channel and this update brings three. The list of times
        // has to grow with it, or acknowledging channel 2 would have no entry to write to; channel
        // 1, which was not waiting, gets a null time.
        engine()->emitOutputStates({0, 0, 3});
        app()->acknowledgeOutputs();
        QCOMPARE(app()->outputAcknowledgement()->acknowledgementTimes().size(), 3);
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(1).isNull());
        QVERIFY(app()->outputAcknowledgement()->acknowledgementTime(2).isValid());
        QCOMPARE(acknowledgementOf({2}, connection()->currentDateTimeUtc().addSecs(-1)), Tarn::Acknowledged);
    }

    void acknowledgementState_data()
    {
        // Channel states, acknowledgement times in seconds after the defect (a missing
        // entry: never), the defect's channels, and the state.
        QTest::addColumn<QVariantList>("states");
        QTest::addColumn<QList<int>>("acknowledgedAfter");
        QTest::addColumn<QList<int>>("channels");
        QTest::addColumn<int>("expected");
        QTest::newRow("pulsed output") << QVariantList{0, 1} << QList<int>{} << QList<int>{1}
                                       << int(Tarn::AcknowledgementNotRequired);
        QTest::newRow("no channels") << QVariantList{3} << QList<int>{} << QList<int>{}
                                     << int(Tarn::AcknowledgementNotRequired);
        QTest::newRow("never acknowledged") << QVariantList{3} << QList<int>{} << QList<int>{0}
                                            << int(Tarn::NotAcknowledged);
        // Channel 0 was acknowledged 5 s after the defect, but channel 2 has no entry. One open
        // channel is enough to keep the whole defect unacknowledged.
        QTest::newRow("one of two acknowledged") << QVariantList{2, 0, 3} << QList<int>{5} << QList<int>{0, 2}
                                                 << int(Tarn::NotAcknowledged);
        QTest::newRow("acknowledged after") << QVariantList{2, 0, 3} << QList<int>{5, 0, 1} << QList<int>{0, 2}
                                            << int(Tarn::Acknowledged);
        // Equal times count: an acknowledgement covers a defect detected at that same moment,
        // while one second earlier, in the next row, it does not.
        QTest::newRow("acknowledged at the defect's time") << QVariantList{2} << QList<int>{0} << QList<int>{0}
                                                           << int(Tarn::Acknowledged);
        QTest::newRow("acknowledged before") << QVariantList{2} << QList<int>{-1} << QList<int>{0}
                                             << int(Tarn::NotAcknowledged);
        // With one output, only channel 0 of {-1, 0, 7} exists. The other two must neither be
        // looked up nor keep the defect open.
        QTest::newRow("channels outside are ignored") << QVariantList{2} << QList<int>{3} << QList<int>{-1, 0, 7}
                                                      << int(Tarn::Acknowledged);
    }
    void acknowledgementState()
    {
        QFETCH(QVariantList, states);
        QFETCH(QList<int>, acknowledgedAfter);
        QFETCH(QList<int>, channels);
        QFETCH(int, expected);
        HarnessEngine::presets().outputStates = states;
        QVERIFY(app()->connectToServer());
        // The defect lies ahead, so that every acknowledgement moves the clock forward.
        const QDateTime defectTime = connection()->currentDateTimeUtc().addSecs(20);
        // Acknowledge channel by channel at the wanted times (state 3 lets it acknowledge).
        QList<int> order(acknowledgedAfter.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorted by time because the clock can only be moved forward. {5, 0, 1} gives the channel
        // order 1, 2, 0.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return acknowledgedAfter[a] < acknowledgedAfter[b]; });
        for (const int channel : order) {
            // All other channels are 0, so this acknowledgement stamps just the one and leaves the
            // times set in earlier rounds alone.
            QVariantList only(states.size(), 0);
            only[channel] = 3;
            engine()->emitOutputStates(only);
            const qint64 target = defectTime.toMSecsSinceEpoch() + acknowledgedAfter[channel] * 1000;
            // Measured against the connection's time, not the test clock, so that the clock offset
            // is included. For {5, 0, 1} the steps are 20 s, 1 s and 4 s; for {-1} it is 19 s,
            // still forward because the defect lies 20 s ahead.
            testClock()->advanceMilliseconds(target - connection()->currentDateTimeUtc().toMSecsSinceEpoch());
            app()->acknowledgeOutputs();
            QCOMPARE(app()->outputAcknowledgement()->acknowledgementTime(channel).toMSecsSinceEpoch(), target);
        }
        // Replaces the states used for stamping with the row's own; the acknowledgement times have
        // to survive this update.
        engine()->emitOutputStates(states);
        QCOMPARE(int(acknowledgementOf(channels, defectTime)), expected);
    }

    void displayRoles_data()
    {
        // The classes the client knows: 1 (outputs 0), 2 (outputs 0 and 2), 3 (none),
        // 4 (forbids outputs: -1).
        QTest::addColumn<QList<int>>("classIds");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QString>("outputs");
        QTest::newRow("known and unknown") << QList<int>{1, 99} << QStringList{"Hole", "Undefined"}
                                           << QStringList{"#ff0000", "#777"} << "1";
        QTest::newRow("no class ids") << QList<int>{} << QStringList{"Undefined"} << QStringList{"#777"}
                                      << "No output";
        // Class 1 brings channel 0 and class 2 brings 2 and 0. Channel 0 is listed once, and
        // counting from one gives "1, 3".
        QTest::newRow("repeats removed") << QList<int>{1, 2} << QStringList{"Hole", "Spot"}
                                         << QStringList{"#ff0000", "#00ff00"} << "1, 3";
        QTest::newRow("class without outputs") << QList<int>{3} << QStringList{"Streak"} << QStringList{"#0000ff"}
                                               << "No output";
        QTest::newRow("class that forbids outputs") << QList<int>{4} << QStringList{"Dirt"}
                                                    << QStringList{"#000000"} << "No output";
        // The same classes the other way round: channels 2, 0 and then 0 again give "3, 1".
        // Outputs appear in the order they are first met, class by class, and are not sorted.
        QTest::newRow("order of the ids") << QList<int>{2, 1} << QStringList{"Spot", "Hole"}
                                          << QStringList{"#00ff00", "#ff0000"} << "3, 1";
    }
    void displayRoles()
    {
        QFETCH(QList<int>, classIds);
        QFETCH(QStringList, names);
        QFETCH(QStringList, colors);
        QFETCH(QString, outputs);
        app()->classCatalogue()->setClassInfos(QStringLiteral("defect"),
                             {classInfo(1, QStringLiteral("Hole"), Qt::red, {0}),
                              classInfo(2, QStringLiteral("Spot"), Qt::green, {2, 0}),
                              classInfo(3, QStringLiteral("Streak"), Qt::blue, {}),
                              classInfo(4, QStringLiteral("Dirt"), Qt::black, {-1})});
        ObservationFeed::Defect spec;
        spec.classes = classIds;
        // A channel that none of the classes has. It would appear as "6" if the text were taken
        // from the defect instead of its classes.
        spec.outputs = {5};
        TarnImageObservation defect = ObservationFeed::defect(spec);
        app()->prepareDefect(&defect);
        QCOMPARE(defect.data(Tarn::DefectClassNamesRole).value<QStringList>(), names);
        QCOMPARE(defect.data(Tarn::DefectClassColorsRole).value<QStringList>(), colors);
        QCOMPARE(defect.data(Tarn::DefectOutputsTextRole).value<QString>(), outputs);
        // A null defect has to be accepted; the check is that the call returns.
        app()->prepareDefect(nullptr);
    }

    void classInfosOfOtherTypes()
    {
        app()->classCatalogue()->setClassInfos(QStringLiteral("defect"),
                                               {classInfo(1, QStringLiteral("Hole"), Qt::red, {0})});
        app()->classCatalogue()->setClassInfos(QStringLiteral("product"), {});
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")).size(), 1);
        QVERIFY(app()->classCatalogue()->classInfos(QStringLiteral("product")).isEmpty());
        // The type name is matched with its case, so "Defect" finds nothing although "defect" has
        // an entry.
        QVERIFY(app()->classCatalogue()->classInfos(QStringLiteral("Defect")).isEmpty());
    }

    void foldersAndRequests()
    {
        QSignalSpy messages(app(), &TarnApplication::textMessage);
        app()->sendTextMessage(QStringLiteral("Saved."), 0, 5000);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.at(0), (QList<QVariant>{QStringLiteral("Saved."), 0, 5000}));
        QSignalSpy shown(app(), &TarnApplication::showDefect);
        // By name, as the pages connect to it.
        QVERIFY(QMetaObject::invokeMethod(app(), "showDefectDisplay", Q_ARG(TarnDefectIterator, TarnDefectIterator())));
        QCOMPARE(shown.count(), 1);
    }

    void failingPropertyReadTearsTheConnectionDown()
    {
        QVERIFY(app()->connectToServer());
        QSignalSpy lost(app(), &TarnApplication::connectionLost);
        // Set only after the first connection is up. The second attempt replaces that connection
        // and then fails while reading the classifier, so connectionLost is expected once, for the
        // old connection, and not again for the one that was never established.
        HarnessEngine::presets().failClassifierRead = true;
        Jiv::LogCapture log;
        QVERIFY(!app()->connectToServer());
        QCOMPARE(log.count("Orvo", QtWarningMsg, QStringLiteral("The classifier cannot be read.")), 1);
        QVERIFY(connection()->engine() == nullptr);
        QVERIFY(connection()->model() == nullptr);
        QCOMPARE(HarnessEngine::aliveCount(), 0);
        QCOMPARE(lost.count(), 1);
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    // The address differs from the one on the command line, so the two sources can be told apart.
    // The style sheets are separated by a space and reach the application as a list of two.
    setup.configIni = "plugins=qualonui\nserverAddress=tcp://configured:3142\nstyleSheets=a.qss b.qss\n"
                      "[pagesVisibility]\nrules.rulesView=false\n";
    setup.arguments = {"-l", "fi", "class://HarnessEngine"};
    // Called for its effect only: the test clock has to be in place before guiTestMain() creates
    // the application, so that no time is taken from the real clock first.
    testClock();
    return guiTestMain<TstTarnApplication>(argc, argv, setup);
}

#include "tst_tarnapplication.moc"
