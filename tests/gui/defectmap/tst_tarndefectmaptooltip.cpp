// The defect map's tooltips: the card's contents (class name, swatches, diameter, the
// picture in its physical proportions, "Image not available"), its place at the view's
// edges and the product's start, the close box and the image area, the acknowledgement
// look and the stacking values, and the parts cards share looking as drawn.
#include "core/classification/tarnclassinfo.h"
#include "gui/defectmap/tarndefectmap.h"
#include "gui/defectmap/tarndefectmapscene.h"
#include "gui/defectmap/tarndefectmaptooltipitem.h"
#include "gui/defectmap/tarndefectmapview.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/application/tarnapplication.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QTranslator>

#include <algorithm>

#include <memory>

using Defect = ObservationFeed::Placed;

namespace {

// Gives the card's "Diameter:" another caption, as a translation does.
class TestCaption : public QTranslator
{
public:
    // An empty caption stands for plain English: the caller then leaves the translator
    // uninstalled.
    explicit TestCaption(const QString& caption) : _caption(caption) {}
    // A QTranslator with no file loaded counts as empty, and Qt sends no LanguageChange event when
    // an empty one is installed. Without this override an open card would not hear of the new
    // caption.
    bool isEmpty() const override { return _caption.isEmpty(); }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // A null string tells Qt to ask the next translator and at last to use the source text, so
        // every caption but this one stays as it is.
        return qstrcmp(context, "TarnDefectMapTooltipItem") == 0 && qstrcmp(source, "Diameter:") == 0 ? _caption
                                                                                                      : QString();
    }

private:
    QString _caption;
};

} // namespace

// Runs each test on its own engine connection and its own shown map, built in init() and dropped
// in cleanup(). The tests get their card from open() or openPictured(), which feed a defect
// through the engine into the live model and hand it to the map, then check the card in its own
// coordinates, where the anchor is the origin and negative y lies above it.
class TstTarnDefectMapTooltip : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectMapTooltip(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // Runs before every data row too, so no row sees the cards of another. A failed check here
    // makes QTest skip the test function.
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        ObservationFeed::setDefectClasses({{1, Qt::red, QStringLiteral("Hole")}, {2, Qt::blue, QStringLiteral("Streak")}});
        _map = std::make_unique<TarnDefectMap>();
        _fixture.provide(_map.get());
        _map->setObservationModel(_fixture.application().engineConnection()->model());
        _map->resize(600, 500);
        _map->show();
        // The tests map points between scene and view, send clicks and grab pixels, which need a
        // window that has its final size and is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(_map.get()));
    }
    void cleanup()
    {
        // The map was given the model of this connection, so it goes before the connection does.
        _map.reset();
        _fixture.application().disconnectFromServer();
    }

    void cardShowsFirstNameAndOneSwatchPerClass_data()
    {
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QColor>>("colours");
        QTest::newRow("two classes") << QList<int>{1, 2} << "Hole" << QList<QColor>{Qt::red, Qt::blue};
        QTest::newRow("no class") << QList<int>{} << "Undefined" << QList<QColor>{QColor("#777")};
    }
    void cardShowsFirstNameAndOneSwatchPerClass()
    {
        QFETCH(QList<int>, classes);
        QFETCH(QString, name);
        QFETCH(QList<QColor>, colours);
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 5000.0, 1.0, 1.0, classes});
        QCOMPARE(tooltip->classNameText(), name);
        QCOMPARE(tooltip->classColors(), colours);
        QCOMPARE(tooltip->classSwatches().size(), colours.size());
        // Used for its left edge alone. The top is written out as -160 below: a card above its
        // defect reaches 160 px up from the anchor.
        const QRectF body = tooltip->outline().boundingRect();
        QCOMPARE(tooltip->closeBox().size(), QSizeF(23.0, 23.0));
        QCOMPARE(tooltip->imageArea().size(), QSizeF(108.0, 70.4));
        // The picture area starts 6 px in and 32 px down from the card's corner, so it spans y
        // from -128 to -57.6.
        QCOMPARE(tooltip->imageArea().topLeft() - QPointF(body.left(), -160.0), QPointF(6.0, 32.0));
        // The distance between swatches can only be checked in the row that has two of them.
        if (colours.size() == 2)
            QCOMPARE(tooltip->classSwatches().at(1).x() - tooltip->classSwatches().at(0).x(), 9.4);
        QCOMPARE(tooltip->measurementText(),
                 TarnGui::measurementToString(Tarn::DefectDiameterRole, 1.0));
        // A defect placed by open() brings no picture, so the card has to report none.
        QVERIFY(!tooltip->hasImage());
        // Saves one screenshot per data row, named after the row's tag; an empty result means that
        // nothing was saved.
        QVERIFY(!GuiScreenshot::save(_map.get(), QStringLiteral("defectmaptooltip-%1").arg(QTest::currentDataTag()))
                     .isEmpty());
    }

    // 100 x 50 pixels at 0.1 mm: 10 x 5 mm, drawn 108 x 54 px, centred. A picture under a
    // millimetre both ways has no size and is not drawn.
    void pictureKeepsItsPhysicalProportions_data()
    {
        QTest::addColumn<double>("resolution");
        QTest::addColumn<QSizeF>("drawn");
        // The area is 108 x 70.4 px. The width allows 108 / 10 = 10.8 px per mm and the height
        // 70.4 / 5 = 14.08, so the smaller wins and the height becomes 5 x 10.8 = 54.
        QTest::newRow("10 x 5 mm") << 0.1 << QSizeF(108.0, 54.0);
        // 100 x 50 pixels at 0.005 mm make 0.5 x 0.25 mm.
        QTest::newRow("under a millimetre") << 0.005 << QSizeF(0.0, 0.0);
    }
    void pictureKeepsItsPhysicalProportions()
    {
        QFETCH(double, resolution);
        QFETCH(QSizeF, drawn);
        TarnDefectMapTooltipItem* tooltip = openPictured(resolution, 500.0);
        // Holds in both rows: the card still has its picture when that is too small to get a size.
        QVERIFY(tooltip->hasImage());
        QCOMPARE(tooltip->imageRect().size(), drawn);
        // The wide picture fills the area's width, so only the vertical centring can show: 70.4 -
        // 54 leaves 8.2 px above and below, with 1 px allowed for rounding.
        if (!drawn.isEmpty())
            QVERIFY(qAbs(tooltip->imageRect().center().y() - tooltip->imageArea().center().y()) <= 1.0);
    }

    void cardStaysInsideTheViewAndGoesWhenItsAnchorIsOut()
    {
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 5000.0});
        const QPointF anchor = tooltip->viewPos();
        // Moved so that the anchor stands 20 px from the view's left edge.
        tooltip->setPos(_map->view()->mapToScene(QPoint(20, int(anchor.y()))));
        // Moving the item does not by itself settle the card's place in time for the checks, so
        // the test asks for the layout directly.
        tooltip->updateTooltipGeometry();
        // The card keeps 5 px from the view's edge: with the anchor at 20, its left side stands at
        // 20 - 15 = 5.
        QCOMPARE(tooltip->itemRect().x(), -15.0);
        QCOMPARE(tooltip->viewBoundingRect().left(), 5.0);
        // Becomes null when the card is destroyed; the plain pointer must not be used after that.
        QPointer<TarnDefectMapTooltipItem> watched = tooltip;
        tooltip->setPos(_map->view()->mapToScene(QPoint(4, int(anchor.y()))));
        tooltip->updateTooltipGeometry();
        // With the anchor at 4 the same 5 px margin puts the card's left side at 5 - 4 = 1, to the
        // right of its own anchor. The card still exists after this pass.
        QCOMPARE(tooltip->itemRect().x(), 1.0);
        tooltip->updateTooltipGeometry();
        // The card need not be gone when the call returns, so this keeps processing events until
        // it is.
        QTRY_VERIFY(!watched);
        QCOMPARE(_map->tooltips().size(), 0);
    }

    void cardHangsBelowADefectNearTheProductStart()
    {
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 10.0});
        // The card starts at the anchor and reaches 160 px down, where the one in the middle of
        // the product reaches 160 px up.
        QCOMPARE(tooltip->itemRect().y(), 0.0);
        QCOMPARE(tooltip->outline().boundingRect().bottom(), 160.0);
        // The first 32 px are the distance from the box's top, as in a card above its defect; the
        // other 32 px lie between the anchor and the box, now on the upper side.
        QCOMPARE(tooltip->imageArea().y(), 32.0 + 32.0);
    }

    void releasesOnTheCloseBoxAndTheImage_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<int>("clicks");
        QTest::newRow("close box") << "close" << true << 0;
        // The area that closes the card is larger than the box drawn: the point taken is 4 px to
        // the right of the box's top right corner.
        QTest::newRow("5 px beside the close box") << "beside" << true << 0;
        QTest::newRow("image") << "image" << false << 1;
        // A click on the name neither closes the card nor reports the defect.
        QTest::newRow("name") << "name" << false << 0;
    }
    void releasesOnTheCloseBoxAndTheImage()
    {
        QFETCH(QString, where);
        QFETCH(bool, closes);
        QFETCH(int, clicks);
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 5000.0});
        QSignalSpy clicked(_map.get(), &TarnDefectMap::defectClicked);
        // The name strip is the starting value and serves the "name" row; the other rows replace
        // it.
        QPointF point = tooltip->nameStrip().center();
        if (where == QLatin1String("close"))
            point = tooltip->closeBox().center();
        else if (where == QLatin1String("beside"))
            point = tooltip->closeBox().topRight() + QPointF(4.0, 0.0);
        else if (where == QLatin1String("image"))
            point = tooltip->imageArea().center();
        // Card coordinates are view pixels counted from the anchor, so adding the anchor's place
        // in the view is enough and no scale comes in.
        const QPoint onView = (tooltip->viewPos() + point).toPoint();
        QPointer<TarnDefectMapTooltipItem> watched = tooltip;
        // A graphics view gets its mouse events through its viewport, so the click goes there and
        // not to the view.
        QTest::mouseClick(_map->view()->viewport(), Qt::LeftButton, {}, onView);
        QCOMPARE(clicked.size(), clicks);
        if (clicks)
            QCOMPARE(clicked.first().first().value<TarnDefectIterator>(), ObservationFeed::liveModel()->firstDefect(10));
        QTest::qWait(0);
        // Plain event processing may leave deferred deletions waiting when no event loop is
        // running, so they are sent by name; otherwise a closed card could still look alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(watched.isNull(), closes);
        QCOMPARE(_map->tooltips().size(), closes ? 0 : 1);
    }

    // 0 -> 1 -> 2: grey with a dark cross, red and in front of every card, green and still
    // in front. A press raises a card above all made before it.
    void acknowledgementLookAndStacking()
    {
        TarnDefectMapTooltipItem* first = open(Defect{300.0, 5000.0});
        TarnDefectMapTooltipItem* second = open(Defect{700.0, 5000.0});
        // Cards are stacked in the order they were made, counting from 0 in a new map.
        QCOMPARE(first->z(), 0);
        QCOMPARE(second->z(), 1);
        first->setAcknowledgementState(Tarn::NotAcknowledged);
        // Waiting for acknowledgement adds 100000 to the card's own value, here 0.
        QCOMPARE(first->z(), 100000);
        QCOMPARE(first->zValue(), 100000.0);
        // Setting the same state again must not add the offset a second time.
        first->setAcknowledgementState(Tarn::NotAcknowledged);
        QCOMPARE(first->z(), 100000);
        first->setAcknowledgementState(Tarn::Acknowledged);
        QCOMPARE(first->z(), 100000);
        const QImage card = _map->view()->grab().toImage();
        // In the body's left margin, beside the picture.
        const QPoint anchor = _map->view()->mapFromScene(first->pos());
        // 100 px above the anchor is level with the picture area, which spans 57.6 to 128 px above
        // it.
        const QColor green = card.pixelColor(anchor.x() - 57, anchor.y() - 100);
        QVERIFY2(green.green() > 150 && green.red() < 100, qPrintable(green.name()));
        // A press raises the second card above the first made before it; not above the offset.
        QTest::mousePress(_map->view()->viewport(), Qt::LeftButton, {},
                          (second->viewPos() + second->nameStrip().center()).toPoint());
        QCOMPARE(second->z(), _map->maxTooltipZValue() + 1);
        QVERIFY(second->zValue() < first->zValue());
        // Ends the press, so that no button is left down when the map is destroyed.
        QTest::mouseRelease(_map->view()->viewport(), Qt::LeftButton, {},
                            (second->viewPos() + second->nameStrip().center()).toPoint());
    }

    // The caption stands at the strip's left and the diameter at its right: together they
    // fit with a space between, in English and in a language with a long caption.
    void theDiameterStandsApartFromItsCaption_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::newRow("English") << QString();
        QTest::newRow("long caption") << QStringLiteral("Durchmesser:");
    }
    void theDiameterStandsApartFromItsCaption()
    {
        QFETCH(QString, caption);
        // Declared outside the condition because it has to live as long as it is installed.
        TestCaption translator(caption);
        if (!caption.isEmpty())
            QCoreApplication::installTranslator(&translator);
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 5000.0, 1.0, 1.0, {1}});
        // The card has taken its caption by now. Qt only posts the language change to the windows,
        // and no events are processed before the measuring below. In the English row there is
        // nothing to remove.
        QCoreApplication::removeTranslator(&translator);
        const QFontMetricsF metrics(tooltip->measurementFont());
        const QString shown = caption.isEmpty() ? QStringLiteral("Diameter:") : caption;
        // Measured in the font the card chose itself: caption, one space and value have to fit the
        // strip's width together.
        const double needed = metrics.horizontalAdvance(shown) + metrics.horizontalAdvance(QLatin1Char(' '))
                              + metrics.horizontalAdvance(tooltip->measurementText());
        QVERIFY2(needed <= tooltip->measurementStrip().width(),
                 qPrintable(QStringLiteral("%1 px in %2").arg(needed).arg(tooltip->measurementStrip().width())));
    }

    // A card open while the language changes: its caption's font is chosen again for the
    // new caption, which still fits beside the value.
    void anOpenCardFollowsALanguageChange()
    {
        TarnDefectMapTooltipItem* tooltip = open(Defect{500.0, 5000.0, 1.0, 1.0, {1}});
        const QString caption = QStringLiteral("Durchmesser des Fehlers:");
        TestCaption translator(caption);
        QCoreApplication::installTranslator(&translator);
        // Installing the translator only posts the change to the windows; it has to be delivered
        // before the card's font is read.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        const QFontMetricsF metrics(tooltip->measurementFont());
        const double needed = metrics.horizontalAdvance(caption) + metrics.horizontalAdvance(QLatin1Char(' '))
                              + metrics.horizontalAdvance(tooltip->measurementText());
        // Taken out before the check, since a failing check leaves the function at once; the width
        // needed has already been worked out.
        QCoreApplication::removeTranslator(&translator);
        QCoreApplication::sendPostedEvents();
        QVERIFY2(needed <= tooltip->measurementStrip().width(),
                 qPrintable(QStringLiteral("%1 px in %2").arg(needed).arg(tooltip->measurementStrip().width())));
    }

    void fontSizeFitsTheText()
    {
        QFont font;
        // Returns the pixel size and also sets it in the font passed in, which is what the metrics
        // below rely on.
        const int size = TarnDefectMapTooltipItem::calcFontSize(110.0, 14.0, QStringLiteral("Hole"), font);
        QCOMPARE(font.pixelSize(), size);
        // Allows 1 px over the 14 px asked for; the width below gets 2 px over its 110.
        QVERIFY(QFontMetrics(font).height() <= 15);
        // Sixty wide letters make the width the limit, where the short name leaves it to the
        // height.
        const QString longName(60, QLatin1Char('W'));
        const int smaller = TarnDefectMapTooltipItem::calcFontSize(110.0, 14.0, longName, font);
        QVERIFY(smaller < size);
        QVERIFY(QFontMetrics(font).horizontalAdvance(longName) <= 112);
    }

    // A centred card copies its box, close box, picture area and frame from images shared
    // with the other cards of its place and state; a painter that scales draws them itself.
    // Both give the same pixels (but for the texts, which scale their own way), in every
    // state, with and without a picture.
    void sharedPartsLookAsDrawn_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("picture");
        QTest::newRow("not required") << int(Tarn::AcknowledgementNotRequired) << false;
        QTest::newRow("waiting") << int(Tarn::NotAcknowledged) << false;
        QTest::newRow("acknowledged, picture") << int(Tarn::Acknowledged) << true;
    }
    void sharedPartsLookAsDrawn()
    {
        QFETCH(int, state);
        QFETCH(bool, picture);
        TarnDefectMapTooltipItem* tooltip = nullptr;
        if (picture) {
            tooltip = openPictured(0.1, 300.0);
        } else {
            tooltip = open(Defect{300.0, 5000.0});
        }
        QCOMPARE(tooltip->hasImage(), picture);
        tooltip->setAcknowledgementState(Tarn::AcknowledgementState(state));
        // 2 px more on each side take in whatever the edges of the card paint beyond its
        // rectangle.
        const QRectF area = tooltip->boundingRect().adjusted(-2.0, -2.0, 2.0, 2.0);
        // Both ways give two image pixels per card unit. Unscaled, the image's pixel ratio of 2
        // does it and the painter keeps its scale, so the shared images are used; scaled, the
        // painter's own factor of 2 makes the card draw its parts.
        const auto render = [&](bool scaled) {
            QImage image((area.size() * 2.0).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            if (!scaled)
                image.setDevicePixelRatio(2.0);
            QPainter painter(&image);
            if (scaled)
                painter.scale(2.0, 2.0);
            painter.translate(-area.topLeft());
            QStyleOptionGraphicsItem option;
            tooltip->paint(&painter, &option, nullptr);
            painter.end();
            image.setDevicePixelRatio(1.0);
            return image;
        };
        const QImage copied = render(false);
        const QImage drawn = render(true);
        // Name, picture or its note, diameter.
        const QRectF inner = tooltip->imageArea();
        // The picture area is left out except for its outer 2 px, so that its frame is still
        // compared.
        const QList<QRectF> texts{tooltip->nameStrip(), inner.adjusted(2.0, 2.0, -2.0, -2.0),
                                  QRectF(inner.left(), inner.bottom() + 2.0, inner.width(), 24.0)};
        int compared = 0;
        for (int y = 0; y < copied.height(); ++y) {
            for (int x = 0; x < copied.width(); ++x) {
                // The centre of the image pixel in card coordinates: pixel 0 lies 0.25 units
                // inside the area's edge.
                const QPointF at = area.topLeft() + QPointF(x + 0.5, y + 0.5) / 2.0;
                if (std::any_of(texts.cbegin(), texts.cend(), [&at](const QRectF& text) { return text.contains(at); }))
                    continue;
                const QRgb a = copied.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                 std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                // Up to 8 of 255 per channel, alpha included, is allowed for differences in edge
                // smoothing.
                QVERIFY2(difference <= 8, qPrintable(QStringLiteral("pixel %1, %2").arg(x).arg(y)));
                ++compared;
            }
        }
        // Guards against a comparison that passes because the text areas left out nearly
        // everything.
        QVERIFY(compared > copied.width() * copied.height() / 4);
    }

private:
    void startProduct()
    {
        // On a new connection this is the first data for product 10, and it has to be in the model
        // before the product can be looked up there.
        ObservationFeed::feed(_engine, {ObservationFeed::sideEdge(10, 10000.0, 0.0, 990.0)});
        ObservationFeed::setProductWidth(10, 1000.0);
        _map->setProduct(ObservationFeed::liveModel()->product(10), false);
    }
    // A live defect with its card.
    TarnDefectMapTooltipItem* open(const Defect& defect)
    {
        // Only the first card of a test starts the product; later ones join it on the same map.
        if (!_map->currentProduct().isValid())
            startProduct();
        ObservationFeed::feed(_engine, ObservationFeed::placedDefects(10, {defect}, _index++));
        // Starting from the model's last defect gives a card to the new one alone, which is then
        // the last in the map's list.
        _map->addDefects(ObservationFeed::liveModel()->lastDefect(10));
        return _map->tooltips().last();
    }

    // The card of a product's first defect, 5 m along at x mm, with a picture of 100 x 50
    // pixels at this resolution.
    TarnDefectMapTooltipItem* openPictured(double resolution, double x)
    {
        // Not the alias used elsewhere in this file, which means ObservationFeed::Placed: this
        // type can carry a picture and its resolution.
        ObservationFeed::Defect spec;
        spec.picture = QSize(100, 50);
        spec.resolution = resolution;
        TarnImageObservation defect = ObservationFeed::defect(spec);
        defect.setProductId(10);
        defect.setMmX(x);
        defect.setMmY(5000.0);
        // Starts the product unconditionally, so this is meant for the first card of a test; the
        // defect fed next is then the product's first.
        startProduct();
        ObservationFeed::feed(_engine, {ObservationFeed::variant(defect)});
        _map->addDefects(ObservationFeed::liveModel()->firstDefect(10));
        return _map->tooltips().last();
    }

    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
    std::unique_ptr<TarnDefectMap> _map;
    // Never reset: QTest uses one object for all tests, so the indices keep rising over the whole
    // run.
    int _index = 0;
};

int main(int argc, char** argv)
{
    // Declared before the test object, which keeps a reference to it, and so destroyed after it.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnDefectMapTooltip test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarndefectmaptooltip.moc"
