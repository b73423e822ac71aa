// A classifier page under a "config.ini" that hides the rules view: it opens on the
// classes view although the rules view was stored, and offers only the Classes button.
#include "gui/application/tarnclientsettings.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/classifier/tarndefectclassifierpage.h"

#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

// Has its own executable because the visibility comes from the configuration the fixture starts
// with, which holds for the whole run. The single test stores the hidden view as the last one
// used, so the page has to overrule the setting.
class TstTarnRuleClassifierPageVisibility : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnRuleClassifierPageVisibility(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void aHiddenRulesViewOpensTheClassesView()
    {
        QVERIFY(_fixture.connectHarnessEngine());
        // 0 is the rules view. It must be stored before the page is built, since the page chooses
        // its view at construction.
        TarnClientSettings().setValue(QStringLiteral("rulesPageView"), 0);
        TarnDefectClassifierPage page(TarnApplicationFixture::pageServices());
        // A child widget counts as visible only once its window is shown, so without this the
        // visibility checks would say nothing about the hidden button.
        page.show();
        QCOMPARE(page.findChild<QStackedWidget*>(QStringLiteral("_pStackedWidget"))->currentIndex(), 1);
        QVERIFY(page.findChild<QStackedWidget*>(QStringLiteral("_pStackedWidget"))->isVisible());
        QVERIFY(!page.findChild<QToolButton*>(QStringLiteral("_pbtnRules"))->isVisible());
        QVERIFY(page.findChild<QToolButton*>(QStringLiteral("_pbtnClasses"))->isVisible());
        QVERIFY(page.findChild<QToolButton*>(QStringLiteral("_pbtnClasses"))->isChecked());
    }

private:
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.configIni = "[pagesVisibility]\nrules.rulesView=false\n";
    TarnApplicationFixture fixture(argv[0], options);
    TstTarnRuleClassifierPageVisibility test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnruleclassifierpagevisibility.moc"
