// The defect views on a running plastic film simulator, in this process and behind the
// engine server over loopback: the list shows the simulator's defects with their pictures and
// classes, the panel the current product and its speed, the image display a clicked defect;
// then the connection goes (disconnected, or the server killed) while every view is open, and
// the views go on without touching the deleted model or engine (run under the address
// sanitizer as well).
#include "gui/application/tarnapplication.h"
#include "gui/views/tarndefectimagedisplay.h"
#include "gui/views/tarndefectlabel.h"
#include "gui/views/tarndefectlistwidget.h"
#include "gui/views/tarndefectwidget.h"
#include "gui/views/tarnproductinfowidget.h"
#include "core/tarnunits.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/engineserverprocess.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

namespace {

// The newest defect tile whose picture is drawn, or null.
TarnDefectWidget* tileWithPicture(const TarnDefectListWidget& list)
{
    const QList<TarnAbstractDefectWidget*> tiles = list.tiles();
    for (auto it = tiles.crbegin(); it != tiles.crend(); ++it)
        if ((*it)->type() == 0) {
            auto* tile = static_cast<TarnDefectWidget*>(*it);
            if (tile->isVisible() && tile->imageLabel()->isImageAvailable())
                return tile;
        }
    return nullptr;
}

QString text(QWidget* widget, const char* name)
{
    QLabel* label = widget->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

class TstTarnDefectViewsEmulator : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnDefectViewsEmulator(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void inThisProcess()
    {
        _fixture.application().engineConnection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        showAndLoseTheConnection(QStringLiteral("inprocess"), [this] { _fixture.application().disconnectFromServer(); });
    }

    void overLoopback()
    {
        QTemporaryDir reports;
        EngineServerProcess server;
        QVERIFY2(server.start(QStringLiteral("TarnPlasticDemoEngine"),
                              {QStringLiteral("--set"), QStringLiteral("databaseUri=file://%1/").arg(reports.path())}),
                 qPrintable(server.output()));
        _fixture.application().engineConnection()->setAddress(server.address());
        showAndLoseTheConnection(QStringLiteral("loopback"), [&server] { server.kill(); });
    }

private:
    void showAndLoseTheConnection(const QString& name, const std::function<void()>& loseConnection)
    {
        TarnApplication& app = _fixture.application();
        QVERIFY(app.connectToServer());
        TarnAbstractObservationModel* model = app.engineConnection()->model();
        QVERIFY(model);

        TarnDefectListWidget list;
        list.resize(900, 300);
        _fixture.provide(&list);
        list.setObservationModel(model);
        list.show();
        TarnProductInfoWidget panel;
        _fixture.provide(&panel);
        panel.setObservationModel(model);
        panel.show();
        // Side edges share the model's 100 places per tick with the defects: allow time.
        QTRY_VERIFY_WITH_TIMEOUT(tileWithPicture(list), 120000);
        TarnDefectWidget* tile = tileWithPicture(list);
        const TarnDefectIterator defect = tile->defect();
        const QStringList names = defect->data(Tarn::DefectClassNamesRole).value<QStringList>();
        QVERIFY(!names.isEmpty());
        QCOMPARE(tile->findChild<QLabel*>(QStringLiteral("_pTitleLabel"))->text(), names.first());

        QVERIFY(panel.currentProduct().isValid());
        QCOMPARE(text(&panel, "_plblTitle"), QStringLiteral("Current product"));
        QCOMPARE(text(&panel, "_plblEndTime"), QStringLiteral("Unfinished"));
        QTRY_VERIFY_WITH_TIMEOUT(text(&panel, "_plblCurrentSpeed") != Tarn::speedToString(0.0), 30000);
        QVERIFY(text(&panel, "_plblTotalDefectCount").toInt() >= 1);

        TarnDefectImageDisplay display(defect);
        _fixture.provide(&display);
        display.setObservationModel(model);
        display.show();
        JivImageViewport* viewport = display.findChild<JivImageDisplay*>()->imageViewport();
        QCOMPARE(viewport->opacity(0), 1.0);
        const JivVariant image = defect->image();
        QCOMPARE(viewport->imageSize(), QSize(image.typelessMatrix()->columns(), image.typelessMatrix()->rows()));
        QCOMPARE(text(&display, "_plblOutputs"), defect->data(Tarn::DefectOutputsTextRole).value<QString>());

        GuiScreenshot::save(&list, QStringLiteral("emulator-%1-defectlist").arg(name));
        GuiScreenshot::save(&panel, QStringLiteral("emulator-%1-productinfo").arg(name));
        GuiScreenshot::save(&display, QStringLiteral("emulator-%1-defectimagedisplay").arg(name));

        // The connection goes while every view is open: the application deletes its model.
        loseConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!app.engineConnection()->model(), 30000);
        QVERIFY(!defect.isValid());
        // What the operator may still do, and the timers that still run.
        list.zoomIn();
        list.resize(700, 320);
        list.setDrawDefectMask(true);
        button(&panel, "_pbtnLock")->click();
        button(&panel, "_pbtnLock")->click();
        button(&panel, "_pbtnPrevious")->click();
        button(&display, "_pbtnNext")->click();
        button(&display, "_pbtnPrevious")->click();
        display.setShowDefectMask(true);
        QTest::qWait(1200);
        QVERIFY(!button(&display, "_pbtnNext")->isEnabled());
        list.setObservationModel(nullptr);
        panel.setObservationModel(nullptr);
        display.setObservationModel(nullptr);
        QCOMPARE(list.tiles().size(), 0);
        QTest::qWait(50);
        app.disconnectFromServer();
    }

    static QToolButton* button(QWidget* widget, const char* name)
    {
        return widget->findChild<QToolButton*>(QLatin1String(name));
    }

    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.simulator = true;
    TarnApplicationFixture fixture(argv[0], options);
    TstTarnDefectViewsEmulator test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndefectviewsemulator.moc"
