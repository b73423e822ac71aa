// The viewport adapter's measuring tool tip, grid and chaining, and the defect image display:
// browsing that follows the model, the information panel with its missing values, the mask
// layer, the acknowledgement text, saving, a picture read from a report folder, and a model
// deleted while the display is open.
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnclasslabel.h"
#include "gui/views/tarndefectimagedisplay.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "gui/toolkit/tarnimageviewportadapter.h"
#include "core/tarnunits.h"
#include "platform/core/jivcolor4.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/observationfeed.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace {

// The end of a chain of adapters, with answers that are easy to recognise. A test can tell from
// them whether the adapter in front passed a question on or answered it itself.
class StubAdapter : public JivImageViewportAdapter
{
public:
    ~StubAdapter() override = default;
    QString toolTipForPoint(const QPoint& point) const override { return QStringLiteral("at %1").arg(point.x()); }
    QString toolTipForSelection(const QRect&) const override { return QStringLiteral("stub"); }
    QMenu* popupMenu(const QPoint&) const override { return menu; }
    // A negative spacing would show at once if the adapter in front asked here for its grid.
    double gridSpacing(double, Jiv::MatrixDirection) const override { return -1.0; }
    // Not owned. It stays null until a test points it at its own menu.
    QMenu* menu = nullptr;
};

// A label that is not found gives a marker text with its name, so a renamed label fails the
// comparison readably instead of crashing the test.
QString text(QWidget* display, const char* name)
{
    QLabel* label = display->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Gives null if the form has no tool button of that name. The tests use the result directly, so
// the names here and in the form must change together.
QToolButton* button(QWidget* display, const char* name)
{
    return display->findChild<QToolButton*>(QLatin1String(name));
}

// Joins name and colour of each label into one string, such as "Hole background: #ff0000", so that
// a single comparison covers number, order, names and colours.
QStringList classLabels(QWidget* display)
{
    QStringList labels;
    for (TarnClassLabel* label : display->findChildren<TarnClassLabel*>()) {
        const QString name = label->findChild<QLabel*>(QStringLiteral("_plblClassName"))->text();
        labels.append(name + QLatin1Char(' ') + label->findChild<QFrame*>(QStringLiteral("_pColorBox"))->styleSheet());
    }
    return labels;
}

JivImageViewport* viewport(QWidget* display)
{
    return display->findChild<JivImageDisplay*>(QStringLiteral("_pDefectImageDisplay"))->imageViewport();
}

} // namespace

// Most tests fill a model of their own through ObservationFeed, open a display on an iterator into
// it and read the widgets by object name. The model is normally declared before the display and so
// outlives it; aModelDeletedUnderTheDisplay turns that round on purpose. The fixture is shared by
// all tests, so one that connects an engine has to disconnect it again.
class TstTarnDefectImageDisplay : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectImageDisplay(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // ---- Viewport adapter ----

    void aSelectionMeasuresWholePixels()
    {
        // Pixels are 0.1 wide and 0.2 long. One pixel therefore measures 0.1 by 0.2, with a
        // diagonal of sqrt(0.01 + 0.04) = sqrt(0.05) and an area of 0.02.
        TarnImageViewportAdapter adapter(QSizeF(0.1, 0.2), nullptr);
        const QString expected = QStringLiteral("<table><tr><td>Width:</td><td>%1</td></tr><tr><td>Length:</td><td>%2</td></tr>"
                                                "<tr><td>Diagonal:</td><td>%3</td></tr><tr><td>Area:</td><td>%4</td></tr></table>")
                                     .arg(Tarn::lengthToString(0.1, -1), Tarn::lengthToString(0.2, -1),
                                          Tarn::lengthToString(std::sqrt(0.05), -1), Tarn::areaToString(0.1 * 0.2));
        // A rectangle of one by one counts as a full pixel, not as a distance of zero between two
        // points. Its position (7, 9) has no influence.
        QCOMPARE(adapter.toolTipForSelection(QRect(7, 9, 1, 1)), expected);
        adapter.setPixelSize(QSizeF(1.0, 2.0));
        // With pixels of 1 by 2, ten columns are 10 wide and five rows are 10 long, which gives
        // the area of 100 checked next.
        QVERIFY(adapter.toolTipForSelection(QRect(0, 0, 10, 5)).contains(Tarn::lengthToString(10.0, -1)));
        QVERIFY(adapter.toolTipForSelection(QRect(0, 0, 10, 5)).contains(Tarn::areaToString(100.0)));
    }

    // Each line of text becomes one table row. The first tab separates label and value, and a line
    // without a tab spans both columns.
    void rowsOfTheToolTip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");
        // Only the first tab splits the line; the second one stays in the value.
        QTest::newRow("two tabs") << "A:\tb\tc" << "<tr><td>A:</td><td>b\tc</td></tr>";
        QTest::newRow("no tab") << "Title" << "<tr><td colspan=\"2\">Title</td></tr>";
        // An empty line is kept as an empty row, so it still works as a gap between groups.
        QTest::newRow("empty line") << "A:\t1\n\nB:\t2"
                                    << "<tr><td>A:</td><td>1</td></tr><tr><td colspan=\"2\"></td></tr><tr><td>B:</td><td>2</td></tr>";
    }

    void rowsOfTheToolTip()
    {
        QFETCH(QString, text);
        QFETCH(QString, rows);
        QCOMPARE(TarnImageViewportAdapter(QSizeF(1, 1), nullptr).formatToolTipText(text), rows);
    }

    void pointsAndMenusGoDownTheChain()
    {
        // Without a next adapter the answers are an empty text and no menu.
        TarnImageViewportAdapter alone(QSizeF(1, 1), nullptr);
        QCOMPARE(alone.toolTipForPoint(QPoint(3, 4)), QString());
        QCOMPARE(alone.popupMenu(QPoint(3, 4)), nullptr);
        // The stub and the menu are declared before the adapter that points to them, so they are
        // still there when it is destroyed.
        StubAdapter next;
        QMenu menu;
        next.menu = &menu;
        // Its pixel size differs from that of the first adapter, so the comparison of their grids
        // below shows that the size plays no part.
        TarnImageViewportAdapter chained(QSizeF(0.5, 0.5), &next);
        QCOMPARE(chained.toolTipForPoint(QPoint(3, 4)), QStringLiteral("at 3"));
        QCOMPARE(chained.popupMenu(QPoint(3, 4)), &menu);
        // The grid is the adapter's own, the same both ways and for any pixel size.
        const double step = chained.gridSpacing(2.0, Jiv::Horizontal);
        QCOMPARE(step, TarnGui::gridSpacing(2.0, 25));
        QCOMPARE(chained.gridSpacing(2.0, Jiv::Vertical), step);
        QCOMPARE(alone.gridSpacing(2.0, Jiv::Horizontal), step);
    }

    // ---- Display ----

    void browsingFollowsTheModel()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 2));
        // With the invalid product id the iterator runs over all products. It starts at the newest
        // defect, index 1 of product 1, so there is a previous one but no next.
        TarnDefectImageDisplay display(model.lastDefect(Tarn::invalidProductId));
        display.setObservationModel(&model);
        QToolButton* previous = button(&display, "_pbtnPrevious");
        QToolButton* next = button(&display, "_pbtnNext");
        QVERIFY(!next->isEnabled());
        QVERIFY(previous->isEnabled());
        // Adds index 2 to product 1. The next button has to become enabled through the model
        // alone, as nothing is called on the display here.
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 2));
        QVERIFY(next->isEnabled());
        next->click();
        QCOMPARE(display.defect()->index(), 2);
        QVERIFY(!next->isEnabled());
        // Across products: back from the newest product's first defect to the older one's last.
        previous->click();
        // The display stood at index 2 of product 1. The three clicks lead to index 1, then index
        // 0, and then over the product boundary to index 1 of product 0.
        previous->click();
        previous->click();
        QCOMPARE(display.defect()->productId(), ObservationFeed::productId(0));
        QCOMPARE(display.defect()->index(), 1);
    }

    void anIteratorOfOneProductStaysInIt()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 2));
        // An iterator made for one product ends at that product's limits. Product 0 holds older
        // defects, yet the previous button stays disabled.
        TarnDefectImageDisplay display(model.firstDefect(ObservationFeed::productId(1)));
        display.setObservationModel(&model);
        QVERIFY(!button(&display, "_pbtnPrevious")->isEnabled());
        QVERIFY(button(&display, "_pbtnNext")->isEnabled());
    }

    void thePanelShowsMeasurementsAndMissingValues()
    {
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.classNames = QStringList{"Hole", "Spot", "Fold"};
        spec.classColors = QStringList{"#ff0000", "#00ff00"};
        // The panel shows 2000 for this 4000: the position is scaled before it is shown, not taken
        // over as it stands.
        spec.y = 4000;
        TarnImageObservation full = ObservationFeed::defect(spec);
        // Already a percentage: it is rounded to one decimal, 12.3 %, and not multiplied by 100.
        full.setData(Tarn::DefectContrastRole, JivVariant(12.345));
        full.setData(Tarn::AspectRatioRole, JivVariant(2.5));
        full.setData(Tarn::DefectShadeClassRole, JivVariant(1));
        full.setData(Tarn::LaneIndexRole, JivVariant(3));
        // A value that cannot be read as a number is shown as an area of zero; the text itself
        // never reaches the label.
        full.setData(Tarn::DefectAreaRole, JivVariant(QStringLiteral("not a number")));
        full.setData(Tarn::DefectOutputsTextRole, JivVariant(QStringLiteral("1, 3")));
        // Has none of the roles set above, so it shows what the panel does with missing values.
        TarnImageObservation bare = ObservationFeed::defect(ObservationFeed::defects(0, 1, 1).first());
        ObservationFeed::feed(&model, QList<TarnImageObservation>{full, bare});
        TarnDefectImageDisplay display(model.firstDefect(ObservationFeed::productId(0)));
        QCOMPARE(text(&display, "_plblContrast"), QStringLiteral("12.3 %"));
        QCOMPARE(text(&display, "_plblAspectRatio"), QStringLiteral("2.50"));
        QCOMPARE(text(&display, "_plblShadeClass"), QStringLiteral("Light"));
        QCOMPARE(text(&display, "_plblLaneIndex"), QStringLiteral("3"));
        QCOMPARE(text(&display, "_plblArea"), Tarn::areaToString(0.0));
        QCOMPARE(text(&display, "_plblY"), Tarn::lengthToString(2000.0, -1));
        QCOMPARE(text(&display, "_plblOutputs"), QStringLiteral("1, 3"));
        QCOMPARE(text(&display, "_plblTimeAgo"), QStringLiteral("just now"));
        // Three names and two colours give two labels.
        QCOMPARE(classLabels(&display), (QStringList{"Hole background: #ff0000", "Spot background: #00ff00"}));
        // Moving from the full defect to the bare one proves that old values are cleared. A
        // missing shade class leaves the label empty, a missing lane gives 0, and missing outputs
        // and classes get texts of their own.
        display.setDefect(model.lastDefect(ObservationFeed::productId(0)));
        QCOMPARE(text(&display, "_plblShadeClass"), QString());
        QCOMPARE(text(&display, "_plblOutputs"), QStringLiteral("No output"));
        QCOMPARE(text(&display, "_plblLaneIndex"), QStringLiteral("0"));
        QCOMPARE(classLabels(&display), QStringList{"Undefined background: #777"});
    }

    void anInvalidIteratorKeepsTheFormsTexts()
    {
        // The braces matter: with round brackets this line would declare a function instead of
        // creating a display.
        TarnDefectImageDisplay display{TarnDefectIterator()};
        QVERIFY(!button(&display, "_pbtnPrevious")->isEnabled());
        QVERIFY(!button(&display, "_pbtnNext")->isEnabled());
        QCOMPARE(text(&display, "_plblTime"), QStringLiteral("12:12:12"));
        QCOMPARE(text(&display, "_plblY"), QStringLiteral("1.0 m"));
        // Layer 0 carries the picture. With nothing to show it is made fully transparent.
        QCOMPARE(viewport(&display)->opacity(0), 0.0);
    }

    void theMaskLayerFollowsTheDefectOnShow()
    {
        TarnObservationModel model;
        // Three defects for three cases: the first has a mask, the second a picture without mask,
        // and the third no picture at all.
        QList<ObservationFeed::Defect> specs = ObservationFeed::defects(0, 3);
        specs[0].mask = true;
        specs[2].picture = QSize();
        ObservationFeed::feed(&model, specs);
        TarnDefectImageDisplay display(model.firstDefect(ObservationFeed::productId(0)));
        display.setObservationModel(&model);
        display.setShowDefectMask(true);
        // The matrix has the size of the whole picture, 40 by 30, not just that of the mask's
        // region. It is addressed by row and then column, so at(3, 4) is the pixel x = 4, y = 3.
        const auto mask = display.maskImage().value<JivMatrix<JivColor4<uchar>>>();
        QCOMPARE(mask.rows(), 30);
        QCOMPARE(mask.columns(), 40);
        // The mask's (0, 0) lies at the region's corner (4, 3); 1 is red, 2 orange.
        QCOMPARE(mask.at(3, 4), JivColor4<uchar>(255, 0, 0, 255));
        QCOMPARE(mask.at(8, 13), JivColor4<uchar>(255, 127, 0, 255));
        // Row 2 lies just above the region, and column 14 just right of the coloured column 13.
        // Both must be transparent so that the picture shows through.
        QCOMPARE(mask.at(2, 4).alpha(), uchar(0));
        QCOMPARE(mask.at(3, 14).alpha(), uchar(0));
        // The mask is drawn as layer 1, above the picture in layer 0.
        QVERIFY(!viewport(&display)->layerImage(1).isNull());
        // A defect without mask, then one without picture: the button stays on, no mask shows.
        button(&display, "_pbtnNext")->click();
        QVERIFY(display.showDefectMask());
        QVERIFY(!display.maskImage().isValid());
        QVERIFY(viewport(&display)->layerImage(1).isNull());
        // Starts again at the masked defect, so that the mask is loaded once more before two steps
        // lead to the defect without picture.
        display.setDefect(model.firstDefect(ObservationFeed::productId(0)));
        button(&display, "_pbtnNext")->click();
        button(&display, "_pbtnNext")->click();
        QVERIFY(viewport(&display)->layerImage(1).isNull());
        QCOMPARE(viewport(&display)->opacity(0), 0.0);
    }

    void theToolTipUsesTheDefectsOwnPixelSize()
    {
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.resolution = 0.25;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec});
        TarnDefectImageDisplay display(model.lastDefect(Tarn::invalidProductId));
        // The adapter measures with this size and the viewport has its own copy as a property.
        // Both must follow the defect, or tool tip and view would disagree.
        QCOMPARE(display.viewportAdapter()->pixelSize(), QSizeF(0.25, 0.25));
        QCOMPARE(viewport(&display)->property("pixelSize").toSizeF(), QSizeF(0.25, 0.25));
    }

    void theAcknowledgementTextFollowsTheOutputAcknowledgement()
    {
        // The engine must be connected before its output states can reach the display through the
        // application.
        HarnessEngine* engine = _fixture.connectHarnessEngine();
        QVERIFY(engine);
        TarnObservationModel model;
        ObservationFeed::Defect defect;
        // Ten seconds in the past, so the acknowledgement given further down is clearly later than
        // the defect.
        defect.time = QDateTime::currentDateTimeUtc().addSecs(-10);
        defect.outputs = {0};
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{defect});
        // Without the service nothing waits, whatever the outputs do.
        TarnDefectImageDisplay alone(model.lastDefect(Tarn::invalidProductId));
        TarnDefectImageDisplay display(model.lastDefect(Tarn::invalidProductId));
        // Only this display gets the application's services. The other one shows the same defect
        // and serves as the comparison.
        _fixture.provide(&display);
        QCOMPARE(text(&display, "_plblAcknowledgement"), QStringLiteral("Not required"));
        engine->emitOutputStates(QVariantList{3});
        // The state arrives through the event loop, so the test polls for the text instead of
        // comparing once.
        QTRY_COMPARE(text(&display, "_plblAcknowledgement"), QStringLiteral("Not acknowledged"));
        // Checked only after the other display has changed, when the new state has certainly
        // arrived.
        QCOMPARE(text(&alone, "_plblAcknowledgement"), QStringLiteral("Not required"));
        QCOMPARE(display.findChild<QLabel*>(QStringLiteral("_plblAcknowledgement"))->styleSheet(), QStringLiteral("color: #f00"));
        _fixture.application().acknowledgeOutputs();
        QTRY_COMPARE(text(&display, "_plblAcknowledgement"), QStringLiteral("Acknowledged"));
        QCOMPARE(display.findChild<QLabel*>(QStringLiteral("_plblAcknowledgement"))->styleSheet(), QStringLiteral("color: #0f0"));
        // Leaves the shared fixture without a connection for the tests that follow.
        _fixture.application().disconnectFromServer();
    }

    void savingWritesTheDefectPictureAlone()
    {
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.mask = true;
        ObservationFeed::Defect none = ObservationFeed::defects(0, 1, 1).first();
        // The second defect has no picture; it is used at the end for the case where nothing may
        // be saved.
        none.picture = QSize();
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec, none});
        TarnDefectImageDisplay display(model.firstDefect(ObservationFeed::productId(0)));
        // Saving takes the time for the file name from the engine connection, which the display
        // gets from the application here.
        _fixture.provide(&display);
        QSignalSpy messages(&display, &TarnDefectImageDisplay::textMessage);
        const QDir single(TarnGui::imageSaveDirectory() + QStringLiteral("/single"));
        display.findChild<TarnImageControlFrame*>()->button(TarnImageControlFrame::SaveImage)->click();
        // Saves a second time straight away. Both saves may get the same name from the clock, so
        // one file is as valid as two, but each click must send its own message.
        display.findChild<TarnImageControlFrame*>()->button(TarnImageControlFrame::SaveImage)->click();
        const QStringList files = single.entryList(QDir::Files);
        QVERIFY(files.size() == 1 || files.size() == 2);
        // Named by the engine's clock, and the operator is told where it went.
        const QDateTime now = _fixture.application().engineConnection()->currentDateTime();
        // Only the date is compared, as the time may have moved on since the click.
        QVERIFY(files.first().startsWith(now.toString("yyyy-MM-dd")));
        QCOMPARE(messages.size(), 2);
        // The directory is listed by name and the names begin with the time, so the first file
        // belongs to the first message.
        QCOMPARE(messages.first().at(0).toString(),
                 QStringLiteral("Image %1 saved succesfully.").arg(single.filePath(files.first())));
        QCOMPARE(messages.first().at(1).toInt(), 0);
        const QImage saved(single.filePath(files.first()));
        // The picture is saved in its own size, not in the size at which the viewport shows it.
        QCOMPARE(saved.size(), QSize(40, 30));
        // The mask travels in the alpha byte, as stored pictures carry it.
        QCOMPARE(qAlpha(saved.pixel(4, 3)), 254);
        // Pixel (4, 3) has mask value 1 and reads 254, one below opaque. Pixel (0, 0) lies outside
        // the region and stays at 255.
        QCOMPARE(qAlpha(saved.pixel(0, 0)), 255);
        // A defect without picture saves nothing.
        QDir(single).removeRecursively();
        // The folder was emptied just before, so a file found now could only come from this
        // defect. The message count must stay at 2 as well.
        display.setDefect(model.lastDefect(ObservationFeed::productId(0)));
        display.findChild<TarnImageControlFrame*>()->button(TarnImageControlFrame::SaveImage)->click();
        QVERIFY(single.entryList(QDir::Files).isEmpty());
        QCOMPARE(messages.size(), 2);
    }

    void aStoredPictureIsReadForTheDisplay()
    {
        QTemporaryDir folder;
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        // Without a picture in the observation, the display has to fetch it from the folder named
        // by the address. The trailing slash lets the relative file name follow directly.
        spec.picture = QSize();
        spec.imageUri = QStringLiteral("file://") + folder.path() + QLatin1Char('/');
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        const QString path = folder.path() + QLatin1Char('/') + defect->relativeFileName();
        // The relative file name may contain folders, which must exist before the picture can be
        // saved.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QImage picture(16, 8, QImage::Format_Grayscale8);
        picture.fill(90);
        QVERIFY(picture.save(path));
        // Created only after the file is written. No event loop runs before the checks, so the
        // picture has to be loaded by the time the constructor returns.
        TarnDefectImageDisplay display(defect);
        QCOMPARE(viewport(&display)->opacity(0), 1.0);
        // The size of the written file, 16 by 8, shows that the picture really came from there.
        QCOMPARE(viewport(&display)->imageSize(), QSize(16, 8));
    }

    void aModelDeletedUnderTheDisplay()
    {
        // Held by a pointer so that the model can be destroyed while the display is still open.
        auto model = std::make_unique<TarnObservationModel>();
        ObservationFeed::feed(model.get(), ObservationFeed::defects(0, 3));
        TarnDefectImageDisplay display(model->lastDefect(Tarn::invalidProductId));
        display.setObservationModel(model.get());
        display.show();
        const QString time = text(&display, "_plblTime");
        model.reset();
        // The button was enabled for the last of three defects. The click now has no model behind
        // it: it must neither crash nor change the texts, and it leaves the button disabled.
        button(&display, "_pbtnPrevious")->click();
        QVERIFY(!button(&display, "_pbtnPrevious")->isEnabled());
        QCOMPARE(text(&display, "_plblTime"), time);
        // Declared after the display and so destroyed before it: at the end of the test a model
        // goes away under the display a second time.
        TarnObservationModel other;
        display.setObservationModel(&other);
        // Lets the event loop run for a little over a second, so that work the visible display has
        // scheduled is done with the new, empty model.
        QTest::qWait(1100);
    }

    void screenshot()
    {
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.mask = true;
        spec.picture = QSize(120, 80);
        spec.classNames = QStringList{"Hole", "Spot"};
        spec.classColors = QStringList{"#d02020", "#2060d0"};
        // The second defect gives the first one a successor, so the picture shows an enabled next
        // button.
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec, ObservationFeed::defects(0, 1, 1).first()});
        TarnDefectImageDisplay display(model.firstDefect(ObservationFeed::productId(0)));
        display.setObservationModel(&model);
        display.setTitle(QStringLiteral("Defect"));
        display.setShowDefectMask(true);
        display.setShowGrid(true);
        display.resize(760, 520);
        QVERIFY(!GuiScreenshot::save(&display, QStringLiteral("defectimagedisplay")).isEmpty());
    }

private:
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    // Saved pictures go below the home folder: a temporary one.
    QTemporaryDir home;
    // Set before the fixture exists, so that the application never sees the real home folder. The
    // temporary folder is declared first and is therefore removed last, after the application has
    // gone.
    qputenv("HOME", QFile::encodeName(home.path()));
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectImageDisplay test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectimagedisplay.moc"
