// The crop page against the harness engine: the frame rectangle computed from a dragged
// rectangle (offset, minimum size, refused when it leaves the camera image), the restore
// request, the buttons and size labels that follow the live image, and the drawing mode.
#include "core/tarnunits.h"
#include "gui/application/tarnapplication.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "tests/ui/uitestimage.h"
#include "ui/pages/tarncroppage.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Checks the page from the outside: a test presets properties on the harness engine, builds a
// page, drives child widgets found by object name or emits their signals, and compares the
// engine's recorded writes with what it expects. Presets have to come before the page is built,
// because the labels are compared straight after construction. init() gives every test and data
// row a new connection and cleanup() ends it, so no writes carry over.
class TestTarnCropPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnCropPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("crop"), TarnPageDescriptor("crop", "Crop", 300, "TarnCropPage"));
    }

    void init()
    {
        // The pointer is fetched again for every row because cleanup() drops the connection it
        // belongs to.
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        // These are the limits for the refused rows below: columns 0 to 4095 and rows 0 to 999.
        _engine->preset("resolution", QSize(4096, 1000));
        // Different values per axis, so that swapping width and height would show in the size
        // labels.
        _engine->preset("pixelSize", QSizeF(0.1, 0.2));
    }
    void cleanup() { _fixture.application().disconnectFromServer(); }

    void draggedRectangleBecomesTheFrame_data()
    {
        QTest::addColumn<QVariant>("frameRect");
        QTest::addColumn<QRect>("dragged");
        // An invalid variant here means the rectangle is refused and nothing may be written.
        QTest::addColumn<QVariant>("written");
        // QRect built from two points includes both corners: 299 - 100 + 1 = 200 wide and 149 - 50
        // + 1 = 100 high. The frame's origin is added, so x becomes 400 + 100 = 500.
        QTest::newRow("offset") << QVariant(QRect(400, 0, 1000, 1000)) << QRect(QPoint(100, 50), QPoint(299, 149))
                                << QVariant(QRect(500, 50, 200, 100));
        QTest::newRow("at least 32 x 32") << QVariant(QRect(400, 0, 1000, 1000)) << QRect(20, 30, 10, 5)
                                          << QVariant(QRect(420, 30, 32, 32));
        QTest::newRow("unreadable frame") << QVariant() << QRect(20, 30, 100, 50) << QVariant(QRect(20, 30, 100, 50));
        // 16 columns at 4080 grow to 32 and would end at 4111 of 4096.
        QTest::newRow("beyond the camera image") << QVariant(QRect(4000, 0, 96, 1000)) << QRect(80, 0, 16, 10)
                                                 << QVariant();
        // The 10 dragged rows at 900 + 90 = 990 would just fit, ending at 999. Growing to 32 rows
        // moves the end to 1021, so the limit has to be tested after the minimum size is applied.
        QTest::newRow("below the camera image") << QVariant(QRect(0, 900, 4096, 100)) << QRect(0, 90, 100, 10)
                                                << QVariant();
    }

    void draggedRectangleBecomesTheFrame()
    {
        QFETCH(QVariant, frameRect);
        QFETCH(QRect, dragged);
        QFETCH(QVariant, written);
        // A text cannot be read as a rectangle, which stands for the unreadable frame; the
        // expected result then has no offset.
        if (frameRect.isValid())
            _engine->preset("frameRect", frameRect);
        else
            _engine->preset("frameRect", QStringLiteral("none"));
        TarnCropPage page(TarnApplicationFixture::pageServices());
        QSignalSpy messages(&_fixture.application(), &TarnApplication::textMessage);
        auto* draw = page.findChild<QPushButton*>(QStringLiteral("_pbtnDrawCropArea"));
        auto* display = page.findChild<JivImageDisplay*>(QStringLiteral("_pImageDisplay"));
        // setChecked() emits toggled() but not clicked(), so the selection mode has to follow the
        // checked state.
        draw->setChecked(true);
        QCOMPARE(display->imageViewport()->selectionMode(), int(JivImageViewport::RectangleSelection));
        // Emitted in place of a mouse drag, so the rectangle is exact and independent of zoom and
        // widget size.
        emit display->areaSelected(dragged, 0);
        if (written.isValid()) {
            QCOMPARE(_engine->writesOf("frameRect"), QVariantList{written});
            QCOMPARE(messages.count(), 0);
        } else {
            // Looks at the writes of all properties, not just "frameRect".
            QVERIFY(_engine->writes().isEmpty());
            QCOMPARE(messages.count(), 1);
        }
        // Drawing ends either way.
        QVERIFY(!draw->isChecked());
        QCOMPARE(display->imageViewport()->selectionMode(), int(JivImageViewport::PanAndZoom));
    }

    void restoreAsksForTheFullImage()
    {
        _engine->preset("frameRect", QRect(500, 50, 200, 100));
        TarnCropPage page(TarnApplicationFixture::pageServices());
        page.findChild<QPushButton*>(QStringLiteral("_pbtnRestoreImage"))->click();
        // A size of -1 x -1 asks for the full image. It differs from a default QRect(), whose size
        // is 0 x 0.
        QCOMPARE(_engine->writesOf("frameRect"), QVariantList{QRect(0, 0, -1, -1)});
    }

    void buttonsAndSizesFollowTheLiveImage()
    {
        _engine->preset("frameRect", QRect(0, 0, 4096, 1000));
        TarnCropPage page(TarnApplicationFixture::pageServices());
        auto* draw = page.findChild<QPushButton*>(QStringLiteral("_pbtnDrawCropArea"));
        auto* restore = page.findChild<QPushButton*>(QStringLiteral("_pbtnRestoreImage"));
        auto* width = page.findChild<QLabel*>(QStringLiteral("_plblWidth"));
        auto* height = page.findChild<QLabel*>(QStringLiteral("_plblHeight"));
        // isHidden() reads the button's own flag. The page is never shown, so isVisible() would be
        // false for both buttons.
        QVERIFY(!draw->isHidden());
        QVERIFY(restore->isHidden());
        // 4096 px * 0.1 = 409.6 across and 1000 px * 0.2 = 200 down.
        QCOMPARE(width->text(), Tarn::lengthToString(409.6, -1) + QStringLiteral(" (4096 px)"));
        QCOMPARE(height->text(), Tarn::lengthToString(200.0, -1) + QStringLiteral(" (1000 px)"));
        // After a crop the next image is smaller: only Restore is offered.
        _engine->emitImage(liveImage(100, 200));
        QVERIFY(draw->isHidden());
        QVERIFY(!restore->isHidden());
        // liveImage() takes rows before columns: 200 columns * 0.1 = 20.
        QCOMPARE(width->text(), Tarn::lengthToString(20.0, -1) + QStringLiteral(" (200 px)"));
        // "frameRect" keeps its full-size preset throughout, so it is the image size alone that
        // switches the buttons back.
        _engine->emitImage(liveImage(1000, 4096));
        QVERIFY(!draw->isHidden());
        QVERIFY(restore->isHidden());
    }

private:
    TarnApplicationFixture& _fixture;
    // Not owned; valid from init() until cleanup() disconnects.
    HarnessEngine* _engine = nullptr;
};

int main(int argc, char** argv)
{
    // Declared before the test, which keeps a reference to it, and so destroyed after it.
    TarnApplicationFixture fixture(argv[0]);
    TestTarnCropPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarncroppage.moc"
