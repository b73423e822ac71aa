// The client's window after the operator switches its language on the home page: every
// text on every page and each view of a page must then be in the language chosen, none
// left from the one the window was made in or an earlier switch. The main window is made
// as the program makes it, with the plastic film simulator in this process and live
// defects on the supervision views; it starts in English and is switched to German, to
// Finnish and back to English by clicks on the home page's language buttons. After each
// switch the walk collects what the operator reads (labels, buttons, group and tab
// titles, combo box items, tooltips, item views' headers and cells, graphics items' texts,
// the status bar, the window title) and looks each text up in the client's translation
// files: a text that is a source or translation of another language and not of the
// current one is a finding. The names of the engine's classes and outputs are the
// engine's data, made in the language of the engine's own start (the simulator's are
// translated texts) and kept in its configuration: they are left out. Screenshots of the pages go to <build>/screenshots as
// "language-<code>-<step>-...png".
#include "apps/qualonclient/tarnclientpages.h"
#include "apps/qualonclient/tarnclientwindow.h"
#include "core/classification/tarnclassinfo.h"
#include "core/classification/tarnoutputinfo.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnconfigfilehandler.h"
#include "gui/application/tarnengineinterface.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "tests/apps/clientpageviews.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/layoutinspector.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/translationcatalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <memory>

namespace {

using ClientPageViews::settle;
using ClientPageViews::viewButtons;

// The languages in the order the operator switches them; the window is made in the first.
const QList<QLocale::Language> switches{QLocale::English, QLocale::German, QLocale::Finnish, QLocale::English};

QString codeOf(QLocale::Language language)
{
    return QLocale(language, QLocale::AnyTerritory).bcp47Name().left(2);
}

QWidget* shownChild(QWidget* parent, const QString& name)
{
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child->isVisible() && child->objectName() == name)
            return child;
    }
    return nullptr;
}

// A click as the operator makes it, with the mouse.
void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// One text the operator can read, and where.
struct Seen
{
    QString where;
    QString text;
};

void add(QList<Seen>& seen, const QString& where, const QString& text)
{
    if (!text.trimmed().isEmpty())
        seen << Seen{where, text};
}

void addValue(QList<Seen>& seen, const QString& where, const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QStringList) {
        for (const QString& text : value.toStringList())
            add(seen, where, text);
    } else if (value.canConvert<QString>()) {
        add(seen, where, value.toString());
    }
}

// The texts of a model an item view shows: its shown header sections and its cells.
void collectItemView(QList<Seen>& seen, const QString& where, const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    if (!model)
        return;
    const QModelIndex root = view->rootIndex();
    const int rows = qMin(model->rowCount(root), 200);
    const int columns = model->columnCount(root);
    for (const QHeaderView* header : view->findChildren<QHeaderView*>()) {
        if (!header->isVisible() || header->model() != model)
            continue;
        const int sections = header->orientation() == Qt::Horizontal ? columns : rows;
        for (int i = 0; i < sections; ++i) {
            if (!header->isSectionHidden(i))
                addValue(seen, where + QStringLiteral(" header"),
                         model->headerData(i, header->orientation(), Qt::DisplayRole));
        }
    }
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, root);
            addValue(seen, where + QStringLiteral(" cell"), index.data(Qt::DisplayRole));
            addValue(seen, where + QStringLiteral(" cell tooltip"), index.data(Qt::ToolTipRole));
        }
    }
}

// Everything readable in the shown widgets below root.
QList<Seen> collect(QWidget* root)
{
    QList<Seen> seen;
    add(seen, QStringLiteral("window title"), root->window()->windowTitle());
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : std::as_const(widgets)) {
        if (!widget->isVisible())
            continue;
        const QString where = LayoutInspector::pathOf(widget, root);
        add(seen, where + QStringLiteral(" tooltip"), widget->toolTip());
        if (auto* label = qobject_cast<QLabel*>(widget))
            add(seen, where, label->text());
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            add(seen, where, button->text());
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            add(seen, where, group->title());
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            add(seen, where + QStringLiteral(" placeholder"), edit->placeholderText());
        else if (auto* status = qobject_cast<QStatusBar*>(widget))
            add(seen, where, status->currentMessage());
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < combo->count(); ++i)
                add(seen, where, combo->itemText(i));
        } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(seen, where, tabs->tabText(i));
        } else if (auto* graphics = qobject_cast<QGraphicsView*>(widget)) {
            if (graphics->scene()) {
                for (const QGraphicsItem* item : graphics->scene()->items()) {
                    if (!item->isVisible())
                        continue;
                    add(seen, where + QStringLiteral(" item tooltip"), item->toolTip());
                    if (auto* simple = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
                        add(seen, where + QStringLiteral(" item"), simple->text());
                    else if (auto* text = dynamic_cast<const QGraphicsTextItem*>(item))
                        add(seen, where + QStringLiteral(" item"), text->toPlainText());
                }
            }
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && !qobject_cast<QHeaderView*>(widget)) {
            collectItemView(seen, where, view);
        }
    }
    return seen;
}

} // namespace

class TestQualonClientLanguage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!_catalogue.readTree(QStringLiteral(QUALON_SOURCE_DIR)).isEmpty());
        QCOMPARE(_catalogue.languages(), QStringList({QStringLiteral("de"), QStringLiteral("fi")}));

        TarnApplication* application = TarnApplication::instance();
        QFile sheet(QStringLiteral(QUALON_SOURCE_DIR "/apps/qualonclient/configs/qualon.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        application->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        QCOMPARE(application->language(), switches.first());

        _window = std::make_unique<TarnClientWindow>(TarnClientPages(TarnConfigFileHandler::filePath()));
        _window->resize(1280, 800);
        _window->show();
        _window->start();
        QVERIFY2(_window->hasPages(), "the simulator did not connect");
        _stack = _window->findChild<QStackedWidget*>(QStringLiteral("_pPageStack"));
        QVERIFY(_stack);
        _keys = TarnClientPages(TarnConfigFileHandler::filePath()).keys();
        QVERIFY(_keys.contains(QStringLiteral("home")));

        // Live defects on the supervision views and the defect tiles: the simulator's film
        // texture under the most sensitive thresholds.
        application->engineConnection()->engine()->setProperty("lowThreshold", 0.965);
        application->engineConnection()->engine()->setProperty("highThreshold", 1.035);
        TarnAbstractObservationModel* model = application->engineConnection()->model();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->lastProduct().isValid() && model->defectCount(model->lastProduct()->productId()) > 0,
                                 60000);
        QElapsedTimer clock;
        clock.start();
        while (model->defectCount(model->lastProduct()->productId()) < 50 && clock.elapsed() < 30000)
            QTest::qWait(200);

        for (const TarnClassInfo& info : application->classCatalogue()->classInfos(QStringLiteral("defect")))
            _engineNames << info.name();
        const QVariantList outputs = application->engineConnection()->engine()->property(TarnEngine::digitalOutputs).toList();
        for (const QVariant& output : outputs) {
            if (output.metaType() == QMetaType::fromType<TarnOutputInfo>())
                _engineNames << output.value<TarnOutputInfo>().name();
        }
        QVERIFY(!_engineNames.isEmpty());
    }

    void cleanupTestCase()
    {
        _window.reset();
        TarnApplication::instance()->disconnectFromServer();
    }

    void everyTextFollowsTheLanguage()
    {
        QVERIFY(QDir().mkpath(GuiScreenshot::directory()));
        QStringList findings;
        QSet<QString> reported;
        for (int step = 0; step < switches.size(); ++step) {
            const QLocale::Language language = switches[step];
            if (step > 0)
                switchTo(language);
            QCOMPARE(TarnApplication::instance()->language(), language);
            const QString code = codeOf(language);
            const QList<Seen> seen = walk(QStringLiteral("language-%1-%2").arg(code).arg(step));
            QVERIFY(!seen.isEmpty());
            for (const Seen& each : seen) {
                const QSet<QString> languages = _catalogue.languagesOf(each.text);
                if (languages.isEmpty() || languages.contains(code) || _engineNames.contains(each.text))
                    continue;
                QStringList others(languages.begin(), languages.end());
                others.sort();
                const QString finding = QStringLiteral("%1 (step %2): %3: \"%4\" is %5")
                                            .arg(code)
                                            .arg(step)
                                            .arg(each.where, each.text, others.join(QLatin1Char('/')));
                if (!reported.contains(finding)) {
                    reported << finding;
                    findings << finding;
                }
            }
        }
        for (const QString& finding : std::as_const(findings))
            qWarning("%s", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 texts in another language").arg(findings.size())));
    }

private:
    // The operator's way: the home page, then its button of the language.
    void switchTo(QLocale::Language language)
    {
        QVERIFY(_window->showPage(int(_keys.indexOf(QStringLiteral("home")))));
        settle(100);
        const QString name = language == QLocale::English ? QLocale::languageToString(QLocale::English)
                                                          : QLocale(language).nativeLanguageName();
        QPushButton* button = nullptr;
        for (QPushButton* each : _stack->currentWidget()->findChildren<QPushButton*>()) {
            if (each->isVisible() && each->text() == name)
                button = each;
        }
        QVERIFY2(button, qPrintable(QStringLiteral("no button \"%1\" on the home page").arg(name)));
        click(button);
        settle(100);
    }

    // Every page and each of its views; what the operator can read on each, with where.
    QList<Seen> walk(const QString& prefix)
    {
        QList<Seen> seen;
        for (int i = 0; i < _keys.size(); ++i) {
            const QString key = _keys[i];
            if (!_window->showPage(i)) {
                qWarning("cannot show page %s", qPrintable(key));
                continue;
            }
            settle(_visited.contains(key) ? 150 : 800);
            _visited << key;
            QWidget* page = _stack->currentWidget();
            const QStringList views = viewButtons().value(key, {QString()});
            for (const QString& view : views) {
                if (!view.isEmpty()) {
                    if (QWidget* button = shownChild(page, view)) {
                        click(button);
                        settle(300);
                    } else {
                        qWarning("no view button %s on page %s", qPrintable(view), qPrintable(key));
                    }
                }
                const QString where = key + (view.isEmpty() ? QString() : QLatin1Char('/') + view);
                for (const Seen& each : collect(_window.get()))
                    seen << Seen{where + QStringLiteral(": ") + each.where, each.text};
                _window->grab().save(QDir(GuiScreenshot::directory())
                                         .filePath(QStringLiteral("%1-%2-%3.png")
                                                       .arg(prefix, key, view.isEmpty() ? QString() : view.mid(5))));
            }
            if (views.size() > 1) {
                if (QWidget* first = shownChild(page, views.first()))
                    click(first);
            }
        }
        return seen;
    }

    TranslationCatalogue _catalogue;
    QSet<QString> _engineNames;
    std::unique_ptr<TarnClientWindow> _window;
    QStackedWidget* _stack = nullptr;
    QStringList _keys;
    QSet<QString> _visited;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    QFile simulator(QStringLiteral(QUALON_SOURCE_DIR "/apps/qualonclient/configs/simulator.ini"));
    if (!simulator.open(QIODevice::ReadOnly))
        qFatal("cannot read the simulator configuration");
    options.configIni = simulator.readAll();
    options.arguments = {"-l", "en"};
    TarnApplicationFixture fixture(argv[0], options);
    TestQualonClientLanguage test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_qualonclientlanguage.moc"
