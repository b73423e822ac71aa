// The GUI test harness itself: the application fixture's isolation (settings, locale),
// the harness engine's write log and signals as the application sees them, the modal
// dialog driver (a test must never hang in exec()) and screenshots in the build tree.
#include "gui/application/tarnapplication.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/application/tarnengineinterface.h"
#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Runs Qt Test slots against one application fixture that main() builds first and passes in by
// reference. The slots that need an engine connect one through the fixture, reach it from the
// application's side as a plain QObject, compare both views, and disconnect again at their end,
// because the application is shared by the whole run. The dialog and screenshot slots use local
// widgets and need the fixture just for the running application. Values set by the harness
// (presets) and values set by the client (property writes) take different paths, and the engine
// slots rest on that difference.
class TestGuiHarness : public QObject
{
    Q_OBJECT

public:
    // The fixture is borrowed, not owned, so it must outlive this object.
    explicit TestGuiHarness(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void settingsAndLocaleAreTheFixturesOwn();
    void harnessEngineConnectsAndLogsWritesButNotPresets();
    void harnessEngineRefusesNamesTheEngineLacks();
    void harnessEngineEmitsImageOnDemand();
    void dialogDriverRunsItsActionAndNeverLeavesADialogOpen_data();
    void dialogDriverRunsItsActionAndNeverLeavesADialogOpen();
    void dialogDriverTimesOutWithoutADialog();
    void screenshotsGoToTheBuildTree();

private:
    TarnApplicationFixture& _fixture;
};

void TestGuiHarness::settingsAndLocaleAreTheFixturesOwn()
{
    QCOMPARE(QLocale().measurementSystem(), QLocale::MetricSystem);
    QCOMPARE(QLocale().decimalPoint(), QStringLiteral("."));
    // QLocale() is the application's default locale and QLocale::system() the machine's; they are
    // set apart from each other, so both are checked.
    QCOMPARE(QLocale::system().name(), QStringLiteral("en_IE"));
    TarnClientSettings settings;
    settings.setValue(QStringLiteral("harnessProbe"), 1);
    settings.sync();
    // The actual file name is the failure message, so settings that land elsewhere show where they
    // went.
    QVERIFY2(settings.fileName().startsWith(_fixture.settingsFolder()), qPrintable(settings.fileName()));
    QCOMPARE(TarnApplication::instance(), &_fixture.application());
}

void TestGuiHarness::harnessEngineConnectsAndLogsWritesButNotPresets()
{
    HarnessEngine* engine = _fixture.connectHarnessEngine();
    QVERIFY(engine);
    QCOMPARE(_fixture.application().engineConnection()->engine(), engine);
    // A preset is the engine's own value: the client can read it at once, but it does not count as
    // a write.
    engine->preset("pixelSize", QSizeF(0.1, 0.2));
    QCOMPARE(_fixture.application().engineConnection()->pixelSize(), QSizeF(0.1, 0.2));
    QObject* qualon = _fixture.application().engineConnection()->engine();
    qualon->setProperty("frameRect", QRect(1, 2, 3, 4));
    qualon->setProperty("exposureTime", 250);
    qualon->setProperty("exposureTime", 300);
    // Four values were set but three count: frameRect once and exposureTime twice, without the
    // pixelSize preset. Repeated writes to one name are kept in order, 250 then 300, not merged.
    QCOMPARE(engine->writes().size(), 3);
    QCOMPARE(engine->writes().first().first, QByteArray("frameRect"));
    QCOMPARE(engine->writesOf("exposureTime"), (QVariantList{250, 300}));
    int id = 0;
    // A direct connection runs the call before invokeMethod() returns, which a return value needs.
    // Since id starts at 0, a call that leaves it untouched fails the next check.
    QVERIFY(QMetaObject::invokeMethod(qualon, "generateUniqueId", Qt::DirectConnection, Q_RETURN_ARG(int, id)));
    QCOMPARE(id, 1);
    _fixture.application().disconnectFromServer();
    QVERIFY(!HarnessEngine::current());
}

void TestGuiHarness::harnessEngineRefusesNamesTheEngineLacks()
{
    HarnessEngine* engine = _fixture.connectHarnessEngine();
    QVERIFY(engine);
    QObject* qualon = _fixture.application().engineConnection()->engine();
    // A misspelt name, a property the client may only read and an unknown preset: each
    // fails the test that does it.
    QEXPECT_FAIL("", "a misspelt name is refused", Continue);
    // The refusal is a failing check raised inside this call, and the expectation set just before
    // absorbs it. An expectation covers one check, so each refused access needs its own; Continue
    // lets the slot run on. The name differs from exposureTime by one lower-case letter.
    qualon->setProperty("exposuretime", 250);
    QEXPECT_FAIL("", "a read-only property is refused", Continue);
    qualon->setProperty(TarnEngine::cameraType, 1);
    QEXPECT_FAIL("", "an unknown preset is refused", Continue);
    engine->preset("exposureTimes", 1);
    QCOMPARE(engine->refused(), (QList<QByteArray>{"exposuretime", "cameraType", "exposureTimes"}));
    // The client's own dynamic properties are names of the interface.
    qualon->setProperty(TarnEngine::marlaClassifierName, QStringLiteral("wood"));
    // Still the three names from above: the accepted write added none.
    QCOMPARE(engine->refused().size(), 3);
    _fixture.application().disconnectFromServer();
}

void TestGuiHarness::harnessEngineEmitsImageOnDemand()
{
    HarnessEngine* engine = _fixture.connectHarnessEngine();
    QVERIFY(engine);
    // The spy records from its construction on, so it must exist before the image is emitted.
    QSignalSpy images(_fixture.application().engineConnection()->engine(), SIGNAL(image(JivVariant)));
    engine->emitImage(JivVariant(JivMatrix<uchar>(3, 4)));
    QCOMPARE(images.count(), 1);
    QCOMPARE(images.first().first().value<JivVariant>().type(), quint32(JivVariant::UCharMatrix));
    _fixture.application().disconnectFromServer();
}

void TestGuiHarness::dialogDriverRunsItsActionAndNeverLeavesADialogOpen_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << true << int(QDialog::Accepted);
    // Here the action does nothing, so the driver itself has to end the dialog, and exec() returns
    // Rejected.
    QTest::newRow("left open") << false << int(QDialog::Rejected);
}

void TestGuiHarness::dialogDriverRunsItsActionAndNeverLeavesADialogOpen()
{
    QFETCH(bool, accept);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Question"));
    ModalDialogDriver driver;
    // Armed before exec(), which blocks in its own event loop until the dialog is finished.
    driver.whenShown([accept](QDialog* shown) {
        if (accept)
            shown->accept();
    });
    QTEST(dialog.exec(), "result");
    // True in both rows: handled means that the action ran, not that it closed the dialog.
    QVERIFY(driver.handled());
    QCOMPARE(driver.dialogTitle(), QStringLiteral("Question"));
}

void TestGuiHarness::dialogDriverTimesOutWithoutADialog()
{
    ModalDialogDriver driver;
    driver.whenShown([](QDialog*) {}, 50);
    // QTRY_VERIFY keeps processing events while it waits, so the driver's time limit can expire.
    QTRY_VERIFY(driver.timedOut());
    QVERIFY(!driver.handled());
}

void TestGuiHarness::screenshotsGoToTheBuildTree()
{
    QWidget widget;
    widget.resize(30, 20);
    // One flat colour makes the pixel check independent of fonts and of the exact position.
    widget.setStyleSheet(QStringLiteral("background: rgb(10, 200, 30)"));
    const QString path = GuiScreenshot::save(&widget, QStringLiteral("harness"));
    QVERIFY(!path.isEmpty());
    // Without QUALON_BUILD_DIR the current folder counts as the build tree.
    QVERIFY(path.startsWith(QDir(qEnvironmentVariable("QUALON_BUILD_DIR", QDir::currentPath())).absolutePath()));
    const QImage shot(path);
    QCOMPARE(shot.size(), QSize(30, 20));
    QCOMPARE(shot.pixel(15, 10), qRgb(10, 200, 30));
}

int main(int argc, char** argv)
{
    // Declared before the test object, so it is destroyed after it.
    TarnApplicationFixture fixture(argv[0]);
    TestGuiHarness test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_guiharness.moc"
