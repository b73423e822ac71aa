// The defect tiles and the defect list: what a tile shows of its defect (classes, ages,
// acknowledgement style, dimming, clicks), and how the list follows a model: the initial
// walk with its product-change tiles, live appends, trimming by rows and single tiles, tiles
// of released defects, the data-state texts, the zoom kept in the settings and its tool
// bar, queued clicks, and a model that goes away under the list.
#include "gui/application/tarnapplication.h"
#include "gui/views/tarndefectlabel.h"
#include "gui/views/tarndefectlistwidget.h"
#include "gui/views/tarndefectlistwidgetcontent.h"
#include "gui/views/tarndefectwidget.h"
#include "gui/views/tarnproductchangewidget.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/layoutinspector.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/observationfeed.h"
#include "gui/application/tarnclientsettings.h"
#include "gui/toolkit/tarnimagecontrolframe.h"

#include <QChildEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// A list with this zoom and size, not shown (so no resize event rewrites the zoom).
std::unique_ptr<TarnDefectListWidget> makeList(double factor, const QSize& size)
{
    // The list reads this setting in its constructor, so it has to be written first. Each call
    // overwrites what an earlier test left in the shared settings.
    TarnClientSettings().setValue(QStringLiteral("defectWidthFactor"), factor);
    auto list = std::make_unique<TarnDefectListWidget>();
    list->resize(size);
    return list;
}

// The tiles as "d<product>.<index>" and "c" for a change tile.
QStringList describe(const TarnDefectListWidget& list)
{
    // Needs living defects: the product id and index are read through the tile's iterator, so call
    // it only while the model still holds every defect shown.
    QStringList names;
    for (TarnAbstractDefectWidget* tile : list.tiles()) {
        if (tile->type() == TarnAbstractDefectWidget::ProductChangeTile) {
            names.append(QStringLiteral("c"));
            continue;
        }
        const TarnDefectIterator defect = static_cast<TarnDefectWidget*>(tile)->defect();
        const Tarn::ProductId first = ObservationFeed::productId(0);
        // The product number is the whole minutes between product 0 and the defect's product, as
        // the feed's products lie a minute apart: 60 s later gives "d1", the same product gives
        // "d0".
        const int product = int(Tarn::toDateTime(first).secsTo(Tarn::toDateTime(defect->productId())) / 60);
        names.append(QStringLiteral("d%1.%2").arg(product).arg(defect->index()));
    }
    return names;
}

// The names for a half-open run of indices: range(0, 1, 7) is "d0.1" to "d0.6", six tiles. Change
// tiles are added by the caller.
QStringList range(int product, int first, int end)
{
    QStringList names;
    for (int i = first; i < end; ++i)
        names.append(QStringLiteral("d%1.%2").arg(product).arg(i));
    return names;
}

// Counts the defect tiles that come into a widget, whether they stay or not.
class TileCounter : public QObject
{
public:
    // Counting starts here; tiles already in the widget are not counted. The filter hands every
    // event on to the base class, so the watched widget works as before.
    explicit TileCounter(QWidget* watched) { watched->installEventFilter(this); }
    int built = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded
            && qobject_cast<TarnDefectWidget*>(static_cast<QChildEvent*>(event)->child()))
            ++built;
        return QObject::eventFilter(watched, event);
    }
};

QString labelText(QWidget* widget, const char* name)
{
    // A missing label gives a marker text instead of a null access, so the comparison in the test
    // fails and prints the name that was looked for.
    QLabel* label = widget->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

} // namespace

// Each test makes its own models and lists and feeds them directly; only the test of the given
// services uses the fixture, for its engine connection.
class TstTarnDefectListWidget : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectListWidget(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // ---- Tiles ----

    void aTileShowsTheFirstClassAndABoxPerClass_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("colors");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("boxes");
        QTest::newRow("two classes") << QStringList{"Hole", "Spot"} << QStringList{"#ff0000", "#00ff00"} << "Hole"
                                     << QStringList{"background: #ff0000", "background: #00ff00"};
        // Without classes the tile still has one box, a grey one, and a title; an empty list of
        // boxes would be a failure.
        QTest::newRow("no class data") << QStringList() << QStringList() << "Undefined" << QStringList{"background: #777"};
    }

    void aTileShowsTheFirstClassAndABoxPerClass()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, colors);
        QFETCH(QString, title);
        QFETCH(QStringList, boxes);
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.classNames = names;
        spec.classColors = colors;
        spec.diameter = 2.5;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec});
        TarnDefectWidget tile(model.lastDefect(Tarn::invalidProductId));
        tile.setFixedSize(88, 132);
        tile.show();
        QCOMPARE(labelText(&tile, "_pTitleLabel"), title);
        QStringList sheets;
        for (QFrame* box : tile.findChildren<QFrame*>(QStringLiteral("colorBox")))
            sheets.append(box->styleSheet());
        QCOMPARE(sheets, boxes);
        // The expected text comes from the same conversion the program uses, so this checks which
        // value the tile shows, not how lengths are formatted.
        QCOMPARE(labelText(&tile, "_pDiameterLabel"), Tarn::lengthToString(2.5, -1));
        // Compared as plain numbers on purpose of the check: the mask test below also tells defect
        // tiles by type 0, so renumbering the types shows up here.
        QCOMPARE(tile.type(), 0);
        QCOMPARE(TarnProductChangeWidget().type(), 1);
    }

    // The rows stand on both sides of each change of unit, and the units are cut, not rounded:
    // 3599 s is 59.98 min and reads "59 min", 86399 s is 23.99 h and reads "23 h". A negative age
    // counts as just now.
    void ageTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 s") << 59 << "just now";
        QTest::newRow("60 s") << 60 << "1 min ago";
        QTest::newRow("3599 s") << 3599 << "59 min ago";
        QTest::newRow("3600 s") << 3600 << "1 h ago";
        QTest::newRow("86399 s") << 86399 << "23 h ago";
        QTest::newRow("86400 s") << 86400 << "1 d ago";
        QTest::newRow("future") << -30 << "just now";
    }

    void ageTexts()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const QDateTime detected(QDate(2026, 6, 24), QTime(13, 0), Qt::UTC);
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.time = detected;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec});
        TarnDefectWidget tile(model.lastDefect(Tarn::invalidProductId));
        // The reference time is passed in and the detection time is fixed, so the result does not
        // depend on the clock of the machine.
        tile.updateTime(detected.addSecs(seconds));
        QCOMPARE(labelText(&tile, "_pTimeLabel"), text);
    }

    // A row too narrow for caption and value shortens the caption first: the figure is what
    // is read. Without the fitting the layout squeezed the wider label, mostly the caption,
    // and cut it (German "Durchmesser:" beside "123,45 mm" on the smallest screens).
    void theFiguresKeepTheirRoomBeforeTheirCaptions_data()
    {
        // The two flags say whether caption and value are shown in full. There is no row with a
        // whole caption beside a shortened value, as that order of giving way must not occur.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("captionWhole");
        QTest::addColumn<bool>("valueWhole");
        QTest::newRow("room for both") << 200 << true << true;
        QTest::newRow("the caption gives way") << 110 << false << true;
        QTest::newRow("the value too") << 50 << false << false;
    }

    void theFiguresKeepTheirRoomBeforeTheirCaptions()
    {
        QFETCH(int, width);
        QFETCH(bool, captionWhole);
        QFETCH(bool, valueWhole);
        TarnObservationModel model;
        ObservationFeed::Defect spec;
        spec.diameter = 123.45;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{spec});
        TarnDefectWidget tile(model.lastDefect(Tarn::invalidProductId));
        tile.setFixedSize(width, width * 3 / 2);
        tile.show();
        // Showing the tile posts layout events; they are delivered here so that the labels have
        // their final widths before they are inspected.
        QCoreApplication::sendPostedEvents();
        const QStringList findings = LayoutInspector().inspect(&tile);
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
        const QString value = Tarn::lengthToString(123.45, -1);
        // The label's own text is compared, so shortening means that the tile replaces the text;
        // the layout inspector must find nothing to complain about even then.
        QCOMPARE(labelText(&tile, "_pDiameterNameLabel") == QLatin1String("Diameter:"), captionWhole);
        QCOMPARE(labelText(&tile, "_pDiameterLabel") == value, valueWhole);
        auto* caption = tile.findChild<QLabel*>(QStringLiteral("_pDiameterNameLabel"));
        // The tool tip makes up for a shortened caption with caption and value in full, and it is
        // empty as long as the caption is whole.
        QCOMPARE(caption->toolTip(), captionWhole ? QString() : QStringLiteral("Diameter: ") + value);
        // The age row has a short caption and fits in all but the narrowest tile.
        QCOMPARE(labelText(&tile, "_pTimeLabel") == QLatin1String("just now"), width > 50);
    }

    void aReleasedDefectKeepsWhatItsTileShows()
    {
        // Held by pointer so that the model, and the defect with it, can go while the tile lives
        // on.
        auto model = std::make_unique<TarnObservationModel>();
        ObservationFeed::feed(model.get(), QList<ObservationFeed::Defect>{ObservationFeed::Defect()});
        TarnDefectWidget tile(model->lastDefect(Tarn::invalidProductId));
        tile.setFixedSize(88, 132);
        tile.show();
        QVERIFY(tile.imageLabel()->isImageAvailable());
        const QString age = labelText(&tile, "_pTimeLabel");
        model.reset();
        // The new size makes the tile fit its picture again, which must now work from what the
        // tile itself holds, because the iterator no longer leads to a defect.
        tile.setFixedSize(100, 150);
        // Three days on, a tile that still worked out its age would show another text; with the
        // defect gone the last text has to stay.
        tile.updateTime(QDateTime::currentDateTimeUtc().addDays(3));
        QVERIFY(tile.imageLabel()->isImageAvailable());
        QCOMPARE(labelText(&tile, "_pTimeLabel"), age);
    }

    void theAcknowledgementStyleAppliesAtOnce()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{ObservationFeed::Defect()});
        TarnDefectWidget tile(model.lastDefect(Tarn::invalidProductId));
        tile.setObjectName(QStringLiteral("defectWidget"));
        // Two rules that differ only in the property selector, so the colour of a background pixel
        // tells which one is in force.
        tile.setStyleSheet(QStringLiteral("#defectWidget { background: white }"
                                          "#defectWidget[acknowledgementState=\"1\"] { background: red }"));
        tile.setFixedSize(88, 132);
        tile.show();
        QCOMPARE(tile.grab().toImage().pixel(1, 1), qRgb(255, 255, 255));
        // Qt does not look at property selectors again when a property changes; the tile has to
        // have its style worked out anew within this call, as the picture is taken with no wait in
        // between.
        tile.setAcknowledgementState(1);
        QCOMPARE(tile.acknowledgementState(), 1);
        QCOMPARE(tile.grab().toImage().pixel(1, 1), qRgb(255, 0, 0));
    }

    void dimmingReachesThePictureAndAnimates()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{ObservationFeed::Defect()});
        TarnDefectWidget tile(model.lastDefect(Tarn::invalidProductId));
        tile.setBrightness(100, true);
        // No event loop has run since the call, so an animated change must still be on its way
        // down; a value of 100 here would mean that it jumped.
        QVERIFY(tile.brightness() > 100);
        QTRY_COMPARE_WITH_TIMEOUT(tile.brightness(), 100, 3000);
        QCOMPARE(tile.imageLabel()->brightness(), 100);
        // Without the second argument the change is immediate, for the tile and its picture label
        // alike, so nothing is waited for.
        tile.setBrightness(255);
        QCOMPARE(tile.imageLabel()->brightness(), 255);
        tile.setDrawMask(true);
        QVERIFY(tile.imageLabel()->drawMask());
        // The flag can also be read by property name, not only through the picture label.
        QCOMPARE(tile.property("drawMask").toBool(), true);
    }

    void aPressWithAnyButtonEmitsTheTilesIterator()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{ObservationFeed::Defect()});
        const TarnDefectIterator defect = model.lastDefect(Tarn::invalidProductId);
        TarnDefectWidget tile(defect);
        QSignalSpy clicked(&tile, &TarnDefectWidget::clicked);
        // Only a press is sent and no release, so the signal must come from the press itself.
        QTest::mousePress(&tile, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QVERIFY(clicked.at(0).at(0).value<TarnDefectIterator>() == defect);
    }

    // ---- The list ----

    void theDefaultGridDropsTheOldestTileOneAtATime()
    {
        auto list = makeList(0.14, QSize(632, 250));
        TarnObservationModel model;
        list->setObservationModel(&model);
        // The width is the factor times the list's width, 0.14 x 632 = 88.48, which gives 88; the
        // height is one and a half times that, 132.
        QCOMPARE(list->defectFixedSize(), QSize(88, 132));
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 7));
        // Seven defects and the change tile of a product started live make 8 tiles. The change
        // tile and d0.0 go, one by one, and six remain.
        QCOMPARE(describe(*list), range(0, 1, 7));
        // The arguments are product, count and first index: this is the single defect d0.7. It
        // makes a seventh tile, and so d0.1 leaves.
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1, 7));
        QCOMPARE(describe(*list), range(0, 2, 8));
        QCOMPARE(list->tiles().first()->size(), QSize(88, 132));
    }

    void aFullGridOfSeveralRowsFreesAWholeRow()
    {
        // Tiles of 80 x 120: 4 columns and 3 rows in 400 x 400.
        auto list = makeList(0.2, QSize(400, 400));
        TarnObservationModel model;
        list->setObservationModel(&model);
        // The product's change tile and 11 defects fill the grid; one more frees a row.
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 11));
        QCOMPARE(list->tiles().size(), 12);
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1, 11));
        // The thirteenth tile exceeds the 12 places, so the oldest row of four goes: the change
        // tile and d0.0 to d0.2. Nine tiles stay, and the next three defects fit without trimming.
        QCOMPARE(describe(*list), range(0, 3, 12));
    }

    void burstsLargerThanTheGridLeaveWhatTheTrimmingLeaves()
    {
        auto list = makeList(0.2, QSize(400, 400));
        TarnObservationModel model;
        list->setObservationModel(&model);
        // The change tile and 250 defects in ticks of 100, 100 and 50: rows of 4 go until
        // 12 or fewer remain (101 leave 9, 9 + 100 leave 9, 9 + 50 leave 11).
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 100));
        QCOMPARE(describe(*list), range(0, 91, 100));
        // Each feed is a tick of its own and is trimmed by itself, starting from the nine tiles
        // the tick before left; the third argument keeps the indices running on.
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 100, 100));
        QCOMPARE(describe(*list), range(0, 191, 200));
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 50, 200));
        QCOMPARE(describe(*list), range(0, 239, 250));
    }

    // The held tiles leave before any new one: a burst gives a tile only to the rows that
    // stay, here 10 (11 held and 10 new leave 9 after three rows of 4), not 14. Built or
    // taken from those put aside, every tile that took one of the burst's defects still
    // holds it, shown or put aside again.
    void aBurstBuildsOnlyTheTilesThatStay()
    {
        auto list = makeList(0.2, QSize(400, 400));
        TarnObservationModel model;
        list->setObservationModel(&model);
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 100));
        // Two more fit without trimming, 9 + 2 = 11, so the next burst meets a grid that is almost
        // full.
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2, 100));
        QCOMPARE(describe(*list), range(0, 91, 102));
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 50, 102));
        QCOMPARE(describe(*list), range(0, 143, 152));
        // The search covers all children of the content, so it finds tiles put aside as well,
        // which tiles() leaves out. Ten hold a defect of the burst: d0.143 to d0.151 are shown,
        // and d0.142 went with the last row. A tile's iterator is tested before it is followed, as
        // its defect may be gone.
        int given = 0;
        for (const TarnDefectWidget* tile : list->content()->findChildren<TarnDefectWidget*>())
            given += tile->defect().isValid() && tile->defect()->index() >= 102 ? 1 : 0;
        QCOMPARE(given, 10);
    }

    // Once full, the list gives the tiles its trimming takes to the next defects: across
    // ticks no tile is built or deleted while the defects shown move on, and a tile taken
    // again shows what a tile built for its new defect shows, in the language of the moment
    // even when that changed while the tile was put aside.
    void aFullListGivesItsTilesToTheNextDefects()
    {
        // Tiles of 120 x 180: 4 columns and 3 rows in 600 x 600.
        // Shown, so that every tile has had the resize event that fits a tile built for it.
        auto list = makeList(0.2, QSize(600, 600));
        list->show();
        TarnObservationModel model;
        list->setObservationModel(&model);
        // Neighbouring defects differ in title, number of boxes and diameter, so a tile that kept
        // anything of its former defect would be noticed. Index 28 gives two boxes and 3.5, index
        // 29 the grey box and 4.5.
        const auto batch = [](int first, int count) {
            QList<ObservationFeed::Defect> specs = ObservationFeed::defects(0, count, first);
            for (ObservationFeed::Defect& spec : specs) {
                switch (spec.index % 3) {
                case 0:
                    spec.classNames = {QStringLiteral("Hole")};
                    spec.classColors = {QStringLiteral("#ff0000")};
                    break;
                case 1:
                    spec.classNames = {QStringLiteral("Spot"), QStringLiteral("Fold")};
                    spec.classColors = {QStringLiteral("#00ff00"), QStringLiteral("#0000ff")};
                    break;
                default:
                    break; // no classes: "Undefined" and the grey box
                }
                spec.diameter = 0.5 + spec.index % 5;
            }
            return specs;
        };
        // The change tile and 20 defects, then 8: the trimming has put 8 tiles aside.
        ObservationFeed::feed(&model, batch(0, 20));
        ObservationFeed::feed(&model, batch(20, 8));
        QCoreApplication::processEvents();
        // 21 tiles lose three rows and leave d0.11 to d0.19; with 8 more there are 17, two rows
        // go, and nine stay from d0.19 on. From here every tick of 8 repeats this count.
        QCOMPARE(describe(*list), range(0, 19, 28));
        const QList<TarnDefectWidget*> all = list->content()->findChildren<TarnDefectWidget*>();
        // Guarded pointers become null when a tile is deleted. Plain addresses would not show it
        // if a new tile came to lie where an old one had been.
        QList<QPointer<TarnDefectWidget>> guarded;
        for (TarnDefectWidget* tile : all)
            guarded.append(tile);
        // Set up only after the grid has filled and tiles have been put aside, so the tiles built
        // until then do not count.
        const TileCounter counter(list->content());

        const auto checkTick = [&](int first) {
            ObservationFeed::feed(&model, batch(first, 8));
            // Lets the pending resize, layout and language events through, so that the labels are
            // fitted before they are compared.
            QCoreApplication::processEvents();
            // Of the 9 + 8 tiles two rows go, which leaves the newest defect of the tick before
            // and the 8 new ones: for first = 28 that is d0.27 to d0.35.
            QCOMPARE(describe(*list), range(0, first - 1, first + 8));
            QCOMPARE(counter.built, 0);
            for (const QPointer<TarnDefectWidget>& tile : std::as_const(guarded))
                QVERIFY(tile);
            // The same tiles in the same order: a tile put aside remains a child of the content
            // and is not moved to another parent.
            QCOMPARE(list->content()->findChildren<TarnDefectWidget*>(), all);
            for (TarnAbstractDefectWidget* shown : list->tiles()) {
                // The cast holds because the comparison of the names above has already ruled out
                // change tiles.
                auto* tile = static_cast<TarnDefectWidget*>(shown);
                QVERIFY(all.contains(tile));
                QVERIFY(!tile->isHidden());
                // The model answer: a tile built now for the same defect, at the same size and in
                // the current language. It has no parent, so it does not join the content's
                // children.
                TarnDefectWidget fresh(tile->defect());
                fresh.setFixedSize(tile->size());
                fresh.show();
                for (const char* name : {"_pTitleLabel", "_pDiameterNameLabel", "_pDiameterLabel", "_pTimeNameLabel",
                                         "_pTimeLabel"})
                    QCOMPARE(labelText(tile, name), labelText(&fresh, name));
                QStringList sheets;
                QStringList freshSheets;
                for (QFrame* box : tile->findChildren<QFrame*>(QStringLiteral("colorBox")))
                    sheets.append(box->styleSheet());
                for (QFrame* box : fresh.findChildren<QFrame*>(QStringLiteral("colorBox")))
                    freshSheets.append(box->styleSheet());
                // Compares number, order and colours, so a box left over from a defect with two
                // classes fails here too.
                QCOMPARE(sheets, freshSheets);
            }
        };
        checkTick(28);
        // A failed check inside the lambda leaves only the lambda; without this the test would run
        // on with a list in an unexpected state.
        if (QTest::currentTestFailed())
            return;
        // The first tile is now d0.27, and 27 % 3 = 0 makes it a "Hole".
        QCOMPARE(labelText(list->tiles().first(), "_pTitleLabel"), QStringLiteral("Hole"));
        // The language changes with 8 tiles put aside; the next tick shows them.
        TarnApplication::instance()->setLanguage(QLocale::German);
        // The language belongs to the whole application, so it is put back even when a check below
        // ends the test early; the events are delivered as well, so that later tests begin in
        // English.
        const auto english = qScopeGuard([] {
            TarnApplication::instance()->setLanguage(QLocale::English);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        });
        // A null receiver means every object: all language events still waiting are delivered
        // before the tiles take their next defects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        checkTick(36);
        if (QTest::currentTestFailed())
            return;
        // The first tile is d0.35 after this tick, and 35 % 3 = 2 means no classes, so its title
        // is the translated word for undefined.
        QCOMPARE(labelText(list->tiles().first(), "_pTitleLabel"), QStringLiteral("Undefiniert"));
        QCOMPARE(labelText(list->tiles().first(), "_pTimeNameLabel"), QStringLiteral("Zeit:"));
    }

    void theInitialWalkPutsChangeTilesBeforeTheirProducts()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 3));
        // Tiles of 50 x 75 leave room for far more than six, so the order seen is that of the
        // walk, with nothing trimmed.
        auto list = makeList(0.05, QSize(1000, 1000));
        list->setObservationModel(&model);
        // The oldest product reached by the walk has no change tile before it, unlike a first
        // product that starts live.
        QCOMPARE(describe(*list), (QStringList{"d0.0", "d0.1", "c", "d1.0", "d1.1", "d1.2"}));
        auto* change = static_cast<TarnProductChangeWidget*>(list->tiles().at(2));
        // The change tile carries the time of the product that begins, not of the one that ended.
        QCOMPARE(change->timeText(), Tarn::dateTimeToString(model.lastProduct()->time()));
        QCOMPARE(change->text(), QStringLiteral("Product changed"));
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::DataVisible);
    }

    void theInitialWalkStopsAtFiftyTiles()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 30));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 30));
        // At 100 x 150 a tile, the grid has room for well over 50, so it is the walk that stops
        // and not the trimming that removes.
        auto list = makeList(0.05, QSize(2000, 2000));
        list->setObservationModel(&model);
        // 30 of the newest product, its change tile and 19 of the older one.
        QCOMPARE(describe(*list), range(0, 11, 30) + QStringList({"c"}) + range(1, 0, 30));
    }

    void aProductStartedLiveAppendsItsChangeTile()
    {
        TarnObservationModel model;
        auto list = makeList(0.05, QSize(1000, 1000));
        list->setObservationModel(&model);
        // Live, the first product starts with its change tile too.
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 3));
        QCOMPARE(describe(*list), QStringList({"c"}) + range(0, 0, 3));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1));
        QCOMPARE(describe(*list), QStringList({"c"}) + range(0, 0, 3) + QStringList({"c", "d1.0"}));
    }

    void releasedDefectsLeaveAndChangeTilesStay()
    {
        TarnObservationModel model;
        auto list = makeList(0.05, QSize(1000, 1000));
        list->setObservationModel(&model);
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 3));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 3));
        // The current product keeps its newest defect only.
        model.setProperty("maxDefectsPerProduct", 2);
        // The lower limit takes effect with this append: of d1.0 to d1.3 only d1.3 stays. Product
        // 0 is no longer the current one and keeps its three defects.
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 3));
        // Change tiles hold no defect, so the release of defects must not take them along.
        QCOMPARE(describe(*list), QStringList({"c"}) + range(0, 0, 3) + QStringList({"c", "d1.3"}));
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::DataVisible);
    }

    void dataStateTexts()
    {
        auto list = makeList(0.05, QSize(1000, 1000));
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::NoData);
        QCOMPARE(list->content()->stateText(), QStringLiteral("No data to display."));
        // A model without any product: nothing to walk, nothing to crash on.
        TarnObservationModel empty;
        list->setObservationModel(&empty);
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::NoData);
        ObservationFeed::feed(&empty, ObservationFeed::defects(0, 2));
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::DataVisible);
        // Hides the tiles as a filter would while they remain in the list; that is the difference
        // between filtered data and no data.
        for (TarnAbstractDefectWidget* tile : list->tiles())
            tile->setVisibleState(false);
        // Called by name and within the same thread, so the slot has run by the time the call
        // returns.
        QMetaObject::invokeMethod(list.get(), "checkData");
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::DataFiltered);
        QCOMPARE(list->content()->stateText(), QStringLiteral("No data to display with selected filters."));
        // Taking the model away must also remove the tiles that were built for it.
        list->setObservationModel(nullptr);
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::NoData);
        QCOMPARE(list->tiles().size(), 0);
    }

    void zoomStaysWithinItsLimitsAndIsKept()
    {
        auto list = makeList(0.14, QSize(632, 250));
        TarnObservationModel model;
        list->setObservationModel(&model);
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2));
        // The key is removed so that its return shows a write: fitting a list that already has the
        // default factor must not store anything.
        TarnClientSettings().remove(QStringLiteral("defectWidthFactor"));
        list->fitToView();
        QVERIFY(!TarnClientSettings().contains(QStringLiteral("defectWidthFactor")));
        // More steps than it takes to reach the limit, so the last ones must have no effect.
        for (int i = 0; i < 30; ++i)
            list->zoomIn();
        // A step is taken as long as the factor is below 0.2, so the last one may pass the limit a
        // little, here by less than 0.0051. The lower end near 0.05 works the same way.
        QVERIFY(list->widthFactor() >= 0.2 && list->widthFactor() < 0.2051);
        QCOMPARE(TarnClientSettings().value(QStringLiteral("defectWidthFactor")).toDouble(), list->widthFactor());
        // Tiles that exist already take the new size, not only those added later.
        QCOMPARE(list->tiles().last()->size(), list->defectFixedSize());
        TarnClientSettings().remove(QStringLiteral("defectWidthFactor"));
        // At the limit the call changes nothing and therefore must not write the setting either.
        list->zoomIn();
        QVERIFY(!TarnClientSettings().contains(QStringLiteral("defectWidthFactor")));
        for (int i = 0; i < 60; ++i)
            list->zoomOut();
        QVERIFY(list->widthFactor() <= 0.05 && list->widthFactor() > 0.0449);
        list->fitToView();
        QCOMPARE(list->widthFactor(), 0.14);
        // The value has to be in the settings still when the list is gone, since the next list
        // starts from it.
        list.reset();
        QCOMPARE(TarnClientSettings().value(QStringLiteral("defectWidthFactor")).toDouble(), 0.14);
        // Read back by the next list, unchecked.
        TarnClientSettings().setValue(QStringLiteral("defectWidthFactor"), 0.3);
        QCOMPARE(TarnDefectListWidget().widthFactor(), 0.3);
    }

    // The image tool bar beside a list: zoom and mask only, and the zoom buttons zoom it.
    void theImageToolBarKeepsZoomAndMask()
    {
        auto list = makeList(0.14, QSize(632, 250));
        TarnImageControlFrame controls;
        list->setImageControls(&controls);
        QList<int> shown;
        // Walks the buttons by their numbers, so the list of those shown comes out in the order of
        // the enumeration.
        for (int button = TarnImageControlFrame::SaveImage; button <= TarnImageControlFrame::Grid; ++button) {
            // The frame itself is never shown, so isVisible() would be false for every button;
            // isHidden() tells the ones hidden explicitly.
            if (!controls.button(TarnImageControlFrame::Button(button))->isHidden())
                shown.append(button);
        }
        QCOMPARE(shown, (QList<int>{TarnImageControlFrame::Mask, TarnImageControlFrame::ZoomIn,
                                    TarnImageControlFrame::ZoomOut}));
        controls.button(TarnImageControlFrame::ZoomIn)->click();
        QVERIFY(list->widthFactor() > 0.14);
        controls.button(TarnImageControlFrame::ZoomOut)->click();
        // One step out only makes up for the step in; the second takes the factor below its start.
        controls.button(TarnImageControlFrame::ZoomOut)->click();
        QVERIFY(list->widthFactor() < 0.14);
    }

    void aClickReachesTheListQueued()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 1));
        auto list = makeList(0.14, QSize(632, 250));
        list->setObservationModel(&model);
        QSignalSpy clicked(list.get(), &TarnDefectListWidget::defectClicked);
        QTest::mousePress(list->tiles().first(), Qt::LeftButton);
        // Nothing has arrived yet, because the list passes the click on through the event loop. A
        // receiver therefore runs after the tile has finished with its mouse event.
        QCOMPARE(clicked.count(), 0);
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<TarnDefectIterator>()->index(), 0);
    }

    void theMaskFlagReachesEveryDefectTile()
    {
        TarnObservationModel model;
        ObservationFeed::feed(&model, ObservationFeed::defects(0, 2));
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1));
        auto list = makeList(0.05, QSize(1000, 1000));
        list->setObservationModel(&model);
        // Set between two feeds, so the flag has to reach the three defect tiles present and also
        // the one that comes afterwards.
        list->setDrawDefectMask(true);
        ObservationFeed::feed(&model, ObservationFeed::defects(1, 1, 1));
        for (TarnAbstractDefectWidget* tile : list->tiles())
            if (tile->type() == 0)
                QVERIFY(static_cast<TarnDefectWidget*>(tile)->drawMask());
    }

    void aDeletedModelCountsAsNone()
    {
        auto model = std::make_unique<TarnObservationModel>();
        ObservationFeed::feed(model.get(), ObservationFeed::defects(0, 3));
        auto list = makeList(0.05, QSize(1000, 1000));
        list->setObservationModel(model.get());
        // The model is deleted while the list still shows its tiles; the list must notice by
        // itself, with no call that takes the model away.
        model.reset();
        QCOMPARE(list->observationModel(), nullptr);
        // Ages and acknowledgement states of tiles whose defects are gone.
        QMetaObject::invokeMethod(list.get(), "updateTimes");
        QMetaObject::invokeMethod(list.get(), "checkAcknowledgementStates");
        // Starting a product must also cope with having no model to take it from.
        QMetaObject::invokeMethod(list.get(), "startProduct");
        TarnObservationModel other;
        list->setObservationModel(&other);
        QCOMPARE(list->content()->dataState(), TarnDefectListWidgetContent::NoData);
    }

    void theTilesFollowTheServicesGiven()
    {
        // The engine's clock three hours ahead: its ages differ from the local clock's.
        HarnessEngine::presets().clockAhead = (3 * 3600 + 60) * 1000;
        // The clock preset has to stand before the engine is connected; it goes back to 0 right
        // afterwards because the presets are shared. The extra minute makes the lead 10860 s, so
        // the age stays clear of the change from 2 h to 3 h.
        HarnessEngine* engine = _fixture.connectHarnessEngine();
        HarnessEngine::presets().clockAhead = 0;
        QVERIFY(engine);
        TarnObservationModel model;
        ObservationFeed::Defect defect;
        // The defect has an output, so its acknowledgement state can follow the engine. Both lists
        // show this same defect, and only the services given to them make a difference.
        defect.outputs = {0};
        ObservationFeed::feed(&model, QList<ObservationFeed::Defect>{defect});
        auto alone = makeList(0.14, QSize(632, 250));
        alone->setObservationModel(&model);
        auto list = makeList(0.14, QSize(632, 250));
        // The services are given before the model is set, so the first tiles are built with them;
        // the list named alone never gets any.
        _fixture.provide(list.get());
        list->setObservationModel(&model);
        // The first tile is a defect tile here: the model was filled before the lists saw it, and
        // the walk puts no change tile before the only product.
        const auto tile = [](const TarnDefectListWidget& l) { return static_cast<TarnDefectWidget*>(l.tiles().first()); };
        engine->emitOutputStates(QVariantList{3});
        // The output states come in through the event loop, hence the wait. Once the first list
        // has changed, the second can be checked at once for having stayed as it was.
        QTRY_COMPARE(tile(*list)->acknowledgementState(), int(Tarn::NotAcknowledged));
        QCOMPARE(tile(*alone)->acknowledgementState(), int(Tarn::AcknowledgementNotRequired));
        _fixture.application().acknowledgeOutputs();
        // Acknowledging takes effect within the call, so this is compared without waiting.
        QCOMPARE(tile(*list)->acknowledgementState(), int(Tarn::Acknowledged));
        QMetaObject::invokeMethod(list.get(), "updateTimes");
        QMetaObject::invokeMethod(alone.get(), "updateTimes");
        QCOMPARE(labelText(tile(*list), "_pTimeLabel"), QStringLiteral("3 h ago"));
        QCOMPARE(labelText(tile(*alone), "_pTimeLabel"), QStringLiteral("just now"));
        // The application is shared by all tests here, so the connection ends with this one.
        _fixture.application().disconnectFromServer();
    }

    void screenshot()
    {
        TarnObservationModel model;
        QList<ObservationFeed::Defect> specs = ObservationFeed::defects(0, 3);
        specs[0].classNames = QStringList{"Hole", "Spot"};
        specs[0].classColors = QStringList{"#d02020", "#2060d0"};
        specs[1].mask = true;
        // An empty size stands for a defect without a picture, so the screenshot includes that
        // state too.
        specs[2].picture = QSize();
        ObservationFeed::feed(&model, specs);
        QList<ObservationFeed::Defect> next = ObservationFeed::defects(1, 3);
        next[0].mask = true;
        next[1].classNames = QStringList{"Streak"};
        next[1].classColors = QStringList{"#20a040"};
        ObservationFeed::feed(&model, next);
        auto list = makeList(0.14, QSize(900, 260));
        list->setObservationModel(&model);
        list->setDrawDefectMask(true);
        list->setStyleSheet(QStringLiteral("#colorBox { min-width: 10px; max-width: 10px; min-height: 10px; }"
                                           "#defectWidget { border: 1px solid #999; }"));
        // Checks only that a file was written; what it shows is for a person to look at.
        QVERIFY(!GuiScreenshot::save(list.get(), QStringLiteral("defectlist")).isEmpty());
    }

private:
    TarnApplicationFixture& _fixture;
};

// A main of its own, because the tests need the application that the fixture sets up. The fixture
// is declared first, so it outlives the test object that refers to it.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectListWidget test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectlistwidget.moc"
