// Every page of the client program, each view of a page and the dialogs the pages open,
// as an operator meets them: the main window made as the program makes it, with the
// program's style sheet and the plastic film simulator in this process, filling a screen
// of the size given (QUALON_LAYOUT_SIZE, 1280x800 or 1920x1080) in the language given
// (QUALON_LAYOUT_LANGUAGE, en, de or fi); CTest runs one process per language and size.
// The window is always made in English and, for German and Finnish, switched to the
// language once its pages exist, as the operator switches it on the home page, so that
// every page is walked in the texts a language change gives it.
// A page or dialog fails when a shown label, button or header section is narrower than
// its text, when a text comes closer than a margin to its page's edge (the page itself,
// not the page stack around it) or runs into the next one, or when a
// widget lies outside its parent (LayoutInspector). Every page, view and dialog is saved
// to <build>/screenshots as "layout-<language>-<size>-...png"; the English run at
// 1280 x 800 also puts the pages side by side in "layout-contact-sheet.png".
#include "apps/qualonclient/tarnclientpages.h"
#include "apps/qualonclient/tarnclientwindow.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnconfigfilehandler.h"
#include "platform/widgets/jivimagedisplay.h"
#include "platform/widgets/jivimageviewport.h"
#include "tests/apps/clientpageviews.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/layoutinspector.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

using ClientPageViews::settle;
using ClientPageViews::viewButtons;

// A dialog a page opens: the page, the view it is on (a button of viewButtons, or
// empty), and the button that opens it, found by object name as the first one shown on
// the page (or the first shown one of that class). Every dialog is rejected, so the walk
// changes nothing.
struct DialogOpener
{
    QString page;
    QString view;
    QString button;
};

const QList<DialogOpener> dialogOpeners{
    {QStringLiteral("calibration"), {}, QStringLiteral("_pbtnWebSpeed")},
    {QStringLiteral("calibration"), {}, QStringLiteral("_pbtnMaxSpeed")},
    {QStringLiteral("calibration"), {}, QStringLiteral("_pbtnPixelWidth")},
    {QStringLiteral("calibration"), {}, QStringLiteral("_pbtnPixelLength")},
    {QStringLiteral("calibration"), {}, QStringLiteral("_pbtnSynchronization")},
    {QStringLiteral("edges"), {}, QStringLiteral("_pbtnSafetyMargin")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnRules"), QStringLiteral("_pbtnSort")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnRules"), QStringLiteral("TarnMeasurementButton")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnRules"), QStringLiteral("addNewMeasurementButton")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnRules"), QStringLiteral("_pClass")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnRules"), QStringLiteral("_pbtnRemoveRow")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnClasses"), QStringLiteral("_pbtnName")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnClasses"), QStringLiteral("_pbtnColor")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnClasses"), QStringLiteral("_pbtnOutputs")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnClasses"), QStringLiteral("_pbtnStorageLevel")},
    {QStringLiteral("defectRules"), QStringLiteral("_pbtnClasses"), QStringLiteral("_pbtnAddNewWidget")},
    {QStringLiteral("defineOutputs"), {}, QStringLiteral("_pbtnName")},
    {QStringLiteral("defineOutputs"), {}, QStringLiteral("_pbtnDuration")},
    {QStringLiteral("exportSettings"), {}, QStringLiteral("_pbtnAddNewWidget")},
    {QStringLiteral("supervise"), QStringLiteral("_pbtnShowProducts"), QStringLiteral("_pbtnSaveSettings")},
    {QStringLiteral("supervise"), QStringLiteral("_pbtnShowTrendDisplay"), QStringLiteral("_pbtnXAxis")},
    {QStringLiteral("supervise"), QStringLiteral("_pbtnShowTrendDisplay"), QStringLiteral("_pbtnYAxis")},
    {QStringLiteral("supervise"), QStringLiteral("_pbtnShowTrendDisplay"), QStringLiteral("_pbtnTrendType")},
    // A defect tile opens the full-size defect display.
    {QStringLiteral("detectDefects"), {}, QStringLiteral("defectWidget")},
};

QString language()
{
    return qEnvironmentVariable("QUALON_LAYOUT_LANGUAGE", QStringLiteral("en"));
}

QSize screenSize()
{
    const QStringList parts = qEnvironmentVariable("QUALON_LAYOUT_SIZE", QStringLiteral("1280x800")).split(QLatin1Char('x'));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize(1280, 800);
}

QString sizeName()
{
    return QStringLiteral("%1x%2").arg(screenSize().width()).arg(screenSize().height());
}

QString configFile()
{
    return TarnConfigFileHandler::filePath();
}

// A button's object name without the prefix of the forms, for file names.
QString shortName(const QString& name)
{
    return name.startsWith(QLatin1String("_pbtn")) ? name.mid(5) : name;
}

// The first shown widget below parent with the object name, or of the class, name.
QWidget* shownChild(QWidget* parent, const QString& name)
{
    const QByteArray className = name.toLatin1();
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child->isVisible() && (child->objectName() == name || child->inherits(className.constData())))
            return child;
    }
    return nullptr;
}

// A click as the operator makes it: Qt's buttons and the client's frame buttons alike.
void click(QWidget* button)
{
    if (auto* qtButton = qobject_cast<QAbstractButton*>(button))
        qtButton->click();
    else
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestQualonClientLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TarnApplication* application = TarnApplication::instance();
        QFile sheet(QStringLiteral(QUALON_SOURCE_DIR "/apps/qualonclient/configs/qualon.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        application->setStyleSheet(QString::fromUtf8(sheet.readAll()));

        _window = std::make_unique<TarnClientWindow>(TarnClientPages(configFile()));
        _window->resize(screenSize());
        _window->show();
        _window->start();
        QVERIFY2(_window->hasPages(), "the simulator did not connect");
        _stack = _window->findChild<QStackedWidget*>(QStringLiteral("_pPageStack"));
        QVERIFY(_stack);
        _keys = TarnClientPages(configFile()).keys();

        // The supervision views show a few hundred live defects: the operator's most
        // sensitive thresholding finds them in the film's own texture. A machine too busy
        // to produce them in time still has its pages walked with what there is.
        application->engineConnection()->engine()->setProperty("lowThreshold", 0.965);
        application->engineConnection()->engine()->setProperty("highThreshold", 1.035);
        TarnAbstractObservationModel* model = application->engineConnection()->model();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastProduct().isValid() && model->defectCount(model->lastProduct()->productId()) > 0,
                                 60000);
        QElapsedTimer clock;
        clock.start();
        while (model->defectCount(model->lastProduct()->productId()) < 200 && clock.elapsed() < 60000)
            QTest::qWait(200);
        qInfo("walking with %d defects of the current product after %lld ms",
              model->defectCount(model->lastProduct()->productId()), clock.elapsed());
        if (language() != QLatin1String("en"))
            application->setLanguage(QLocale(language()).language());
        QTest::qWait(500);
    }

    void cleanupTestCase()
    {
        _window.reset();
        TarnApplication::instance()->disconnectFromServer();
    }

    void everyPageAndView()
    {
        QVERIFY(QDir().mkpath(GuiScreenshot::directory()));
        QStringList findings;
        for (int i = 0; i < _keys.size(); ++i) {
            const QString key = _keys[i];
            QVERIFY2(_window->showPage(i), qPrintable(key));
            settle(firstVisit(key) ? 800 : 100);
            QWidget* page = _stack->currentWidget();
            QVERIFY(page);
            const QStringList views = viewButtons().value(key, {QString()});
            for (const QString& view : views) {
                if (!view.isEmpty()) {
                    QWidget* button = shownChild(page, view);
                    QVERIFY2(button, qPrintable(key + QLatin1Char(' ') + view));
                    click(button);
                    settle(300);
                }
                const QString name = screenshotName(i, key, view);
                for (const QString& finding : _inspector.inspect(_window.get(), {_stack, page}))
                    findings << name + QStringLiteral(": ") + finding;
                QVERIFY(_window->grab().save(QDir(GuiScreenshot::directory()).filePath(name + QStringLiteral(".png"))));
                _sheet << Shot{name, TarnClientPages::title(key) + viewTitle(page, view)};
            }
            // Back to the view the page opened on.
            if (views.size() > 1)
                click(shownChild(page, views.first()));
        }
        report(findings);
    }

    void everyDialog()
    {
        QStringList findings;
        for (const DialogOpener& opener : dialogOpeners) {
            const int index = _keys.indexOf(opener.page);
            if (index < 0)
                continue;
            QVERIFY(_window->showPage(index));
            settle(100);
            QWidget* page = _stack->currentWidget();
            if (!opener.view.isEmpty()) {
                QWidget* view = shownChild(page, opener.view);
                QVERIFY2(view, qPrintable(opener.page + QLatin1Char(' ') + opener.view));
                click(view);
                settle(100);
            }
            // Live defect tiles come and go with the defects the model holds (a product
            // change, the model's memory limit): the walk waits for one to be shown.
            QWidget* button = nullptr;
            QTRY_VERIFY2_WITH_TIMEOUT((button = shownChild(page, opener.button)) != nullptr,
                                      qPrintable(opener.page + QLatin1Char(' ') + opener.button), 30000);
            const QString name = QStringLiteral("layout-%1-%2-dialog-%3%4-%5")
                                     .arg(language(), sizeName(), opener.page, shortName(opener.view),
                                          shortName(opener.button));
            ModalDialogDriver driver;
            driver.whenShown([&](QDialog* dialog) {
                settle(100);
                for (const QString& finding : _inspector.inspect(dialog))
                    findings << name + QStringLiteral(": ") + finding;
                dialog->grab().save(QDir(GuiScreenshot::directory()).filePath(name + QStringLiteral(".png")));
                dialog->reject();
            });
            click(button);
            QTRY_VERIFY2_WITH_TIMEOUT(driver.handled() || driver.timedOut(), qPrintable(name), 10000);
            QVERIFY2(driver.handled(), qPrintable(name + QStringLiteral(": no dialog came")));
            settle();
            if (!opener.view.isEmpty())
                click(shownChild(page, viewButtons().value(opener.page).first()));
        }
        report(findings);
    }

    // An output that waits for acknowledgement shows the acknowledge button below the
    // navigation; the page beside it stays where it is.
    void thePageStaysWhenTheAcknowledgeButtonComes()
    {
        auto* button = _window->findChild<QWidget*>(QStringLiteral("_pbtnAcknowledge"));
        QVERIFY(button);
        const bool shown = button->isVisible();
        button->setVisible(false);
        settle();
        const QRect without = _stack->geometry();
        button->setVisible(true);
        settle();
        QCOMPARE(_stack->geometry(), without);
        button->setVisible(shown);
    }

    // The pages side by side, for the documentation.
    void contactSheet()
    {
        if (language() != QLatin1String("en") || screenSize() != QSize(1280, 800))
            QSKIP("the contact sheet is made from the English pages at 1280 x 800");
        QVERIFY(!_sheet.isEmpty());
        const int columns = 4;
        const QSize tile(426, 267);
        const int caption = 24;
        const int rows = (int(_sheet.size()) + columns - 1) / columns;
        QImage sheet(columns * (tile.width() + 8) + 8, rows * (tile.height() + caption + 8) + 8, QImage::Format_RGB32);
        sheet.fill(QColor(0xf4, 0xf6, 0xf8));
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        for (int i = 0; i < _sheet.size(); ++i) {
            const QImage shot(QDir(GuiScreenshot::directory()).filePath(_sheet[i].file + QStringLiteral(".png")));
            QVERIFY(!shot.isNull());
            const QPoint at(8 + (i % columns) * (tile.width() + 8), 8 + (i / columns) * (tile.height() + caption + 8));
            painter.drawImage(QRect(at, tile), shot.scaled(tile, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            painter.setPen(QColor(0xc4, 0xcc, 0xd3));
            painter.drawRect(QRect(at, tile).adjusted(0, 0, -1, -1));
            painter.setPen(QColor(0x1d, 0x28, 0x30));
            painter.drawText(QRect(at + QPoint(0, tile.height()), QSize(tile.width(), caption)), Qt::AlignCenter,
                             _sheet[i].title);
        }
        painter.end();
        QVERIFY(sheet.save(QDir(GuiScreenshot::directory()).filePath(QStringLiteral("layout-contact-sheet.png"))));
    }

private:
    struct Shot
    {
        QString file;
        QString title;
    };

    bool firstVisit(const QString& key)
    {
        if (_visited.contains(key))
            return false;
        _visited << key;
        return true;
    }

    static QString screenshotName(int index, const QString& key, const QString& view)
    {
        QString name = QStringLiteral("layout-%1-%2-%3-%4")
                           .arg(language(), sizeName())
                           .arg(index, 2, 10, QLatin1Char('0'))
                           .arg(key);
        if (!view.isEmpty())
            name += QLatin1Char('-') + shortName(view);
        return name;
    }

    static QString viewTitle(QWidget* page, const QString& view)
    {
        if (view.isEmpty())
            return {};
        auto* button = qobject_cast<QAbstractButton*>(shownChild(page, view));
        return button ? QStringLiteral(": ") + button->text() : QString();
    }

    static void report(const QStringList& findings)
    {
        for (const QString& finding : findings)
            qWarning("%s", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 layout faults").arg(findings.size())));
    }

    std::unique_ptr<TarnClientWindow> _window;
    QStackedWidget* _stack = nullptr;
    QStringList _keys;
    QSet<QString> _visited;
    QList<Shot> _sheet;
    LayoutInspector _inspector;
};

int main(int argc, char** argv)
{
    // The offscreen platform with one screen of the size walked: top-level windows and
    // dialogs size and place themselves against the screen as on the operator's.
    QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile json(screens);
    if (!json.open(QIODevice::WriteOnly)
        || json.write(QStringLiteral("{\"screens\": [{\"name\": \"layout\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                     "\"height\": %2, \"logicalDpi\": 96, \"dpr\": 1}]}")
                          .arg(screenSize().width())
                          .arg(screenSize().height())
                          .toUtf8())
               < 0)
        qFatal("cannot write the screen configuration");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));

    const QString code = language();
    TarnApplicationFixture::Options options;
    QFile simulator(QStringLiteral(QUALON_SOURCE_DIR "/apps/qualonclient/configs/simulator.ini"));
    if (!simulator.open(QIODevice::ReadOnly))
        qFatal("cannot read the simulator configuration");
    options.configIni = simulator.readAll();
    // Made in English; initTestCase switches to the language of the run.
    options.arguments = {"-l", "en"};
    if (code == QLatin1String("de"))
        options.locale = QLocale(QLocale::German, QLocale::Germany);
    else if (code == QLatin1String("fi"))
        options.locale = QLocale(QLocale::Finnish, QLocale::Finland);
    TarnApplicationFixture fixture(argv[0], options);
    TestQualonClientLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qualonclientlayout.moc"
