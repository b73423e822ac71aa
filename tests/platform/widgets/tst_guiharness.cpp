// The GUI test harness itself: the test engine's write log and image signal, the modal
// dialog driver (a test must never hang in exec()) and screenshots in the build tree.
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/guitestengine.h"
#include "tests/support/gui/modaldialogdriver.h"
#include <QDialog>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

// Puts each test helper through one known case, so that the tests built on them can rely on it.
// The engine slots write properties or send an image and read back what was recorded. The dialog
// slots arm the driver first and only then enter exec(), or open no dialog at all. The screenshot
// slot saves a plain widget and loads the file again. Each slot makes its own objects, so the
// slots can run in any order.
class TestGuiHarness : public QObject
{
    Q_OBJECT

private slots:
    void testEngineLogsWritesButNotPresets();
    void testEngineEmitsImageOnDemand();
    void dialogDriverRunsItsActionAndNeverLeavesADialogOpen_data();
    void dialogDriverRunsItsActionAndNeverLeavesADialogOpen();
    void dialogDriverTimesOutWithoutADialog();
    void screenshotsGoToTheBuildTree();
};

void TestGuiHarness::testEngineLogsWritesButNotPresets()
{
    GuiTestEngine engine;
    // Readable like any property, yet missing from the log: the three writes counted below are
    // frameRect and the two exposureTime values.
    engine.preset("pixelSize", QSizeF(0.1, 0.2));
    engine.setProperty("frameRect", QRect(1, 2, 3, 4));
    engine.setProperty("exposureTime", 250);
    engine.setProperty("exposureTime", 300);
    QCOMPARE(engine.property("pixelSize").toSizeF(), QSizeF(0.1, 0.2));
    QCOMPARE(engine.writes().size(), 3);
    QCOMPARE(engine.writes().first().first, QByteArray("frameRect"));
    // Both values must stay in the log in call order; a log that kept only the latest would give
    // 300 alone.
    QCOMPARE(engine.writesOf("exposureTime"), (QVariantList{250, 300}));
    QCOMPARE(engine.generateUniqueId(), 1);
    QCOMPARE(engine.generateUniqueId(), 2);
}

void TestGuiHarness::testEngineEmitsImageOnDemand()
{
    GuiTestEngine engine;
    // The signature is matched as text, so it must be spelled as the signal is declared, or the
    // spy records nothing.
    QSignalSpy images(&engine, SIGNAL(image(JivVariant)));
    engine.emitImage(JivVariant(JivMatrix<uchar>(3, 4)));
    QCOMPARE(images.count(), 1);
    QCOMPARE(images.first().first().value<JivVariant>().type(), quint32(JivVariant::UCharMatrix));
}

void TestGuiHarness::dialogDriverRunsItsActionAndNeverLeavesADialogOpen_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << true << int(QDialog::Accepted);
    // Here the action does nothing, so exec() returns only if the driver itself ends the dialog,
    // which must count as rejected.
    QTest::newRow("left open") << false << int(QDialog::Rejected);
}

void TestGuiHarness::dialogDriverRunsItsActionAndNeverLeavesADialogOpen()
{
    QFETCH(bool, accept);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Question"));
    ModalDialogDriver driver;
    // Armed before exec(), because exec() blocks until the dialog is closed.
    driver.whenShown([accept](QDialog* shown) {
        if (accept)
            shown->accept();
    });
    QTEST(dialog.exec(), "result");
    QVERIFY(driver.handled());
    QCOMPARE(driver.dialogTitle(), QStringLiteral("Question"));
}

void TestGuiHarness::dialogDriverTimesOutWithoutADialog()
{
    ModalDialogDriver driver;
    driver.whenShown([](QDialog*) {}, 50);
    // QTRY_VERIFY keeps the event loop running while it waits, which lets the driver's time limit
    // of 50 expire.
    QTRY_VERIFY(driver.timedOut());
    QVERIFY(!driver.handled());
}

void TestGuiHarness::screenshotsGoToTheBuildTree()
{
    QWidget widget;
    widget.resize(30, 20);
    widget.setStyleSheet(QStringLiteral("background: rgb(10, 200, 30)"));
    const QString path = GuiScreenshot::save(&widget, QStringLiteral("harness"));
    QVERIFY(!path.isEmpty());
    QVERIFY(path.startsWith(QDir(qEnvironmentVariable("QUALON_BUILD_DIR", QDir::currentPath())).absolutePath()));
    const QImage shot(path);
    QCOMPARE(shot.size(), QSize(30, 20));
    // The middle pixel of a flat background, so the colour can be compared exactly.
    QCOMPARE(shot.pixel(15, 10), qRgb(10, 200, 30));
}

QTEST_MAIN(TestGuiHarness)
#include "tst_guiharness.moc"
