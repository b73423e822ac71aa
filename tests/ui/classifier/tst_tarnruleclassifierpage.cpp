// The two rule classifier pages on the harness engine: the view kept in the settings,
// Apply and Reset enabled only by unapplied edits, classes edited and then seen in the
// rules, Apply writing the whole classifier, Reset restoring it, and the host's questions
// through TarnConfirmable.
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnrangetest.h"
#include "core/classification/tarnruleclassifier.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnconfirmable.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/classifier/tarnclassificationruleview.h"
#include "ui/classifier/tarnclassificationrulewidget.h"
#include "ui/classifier/tarnclassinforowwidget.h"
#include "ui/classifier/tarnclassinfoview.h"
#include "ui/classifier/tarndefectclassifierpage.h"
#include "ui/classifier/tarnproductclassifierpage.h"
#include "ui/classifier/tarnruleclassifierconfig.h"
#include "gui/application/tarnclientsettings.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace {

TarnClassInfo makeClass(const QString& name, int id, int priority)
{
    TarnClassInfo info;
    info.setName(name);
    info.setClassId(id);
    info.setPriority(priority);
    return info;
}

// Rule 0 sends the range 0 to 1 to class index 0 ("Hole"), rule 1 the range 1 to 2 to class index
// 1 ("Spot"). The ids 10 and 11 differ from the indexes, so mixing the two up shows. Each range
// sits in an or-test inside an and-test. Tests call this again to get the expected content, so it
// must return the same classifier each time.
TarnRuleClassifier engineClassifier()
{
    TarnRuleClassifier classifier;
    classifier.setClassInfos({makeClass("Hole", 10, 0), makeClass("Spot", 11, 1)});
    for (int index : {0, 1}) {
        auto* diameter = new TarnOrTest;
        diameter->addTest(new TarnRangeTest(1002, index, index + 1.0));
        auto* test = new TarnAndTest;
        test->addTest(diameter);
        classifier.addRule(test, index);
    }
    return classifier;
}

// Finds a button by its object name in the form. The result is null for an unknown name and the
// callers use it unchecked, so renaming a button in the form means changing the name here too.
QToolButton* button(QWidget* page, const char* name)
{
    return page->findChild<QToolButton*>(QLatin1String(name));
}

// Index 0 is the rules view and 1 the classes view. Index 1 is also what the stack shows when
// neither view was chosen, so a test that must tell these apart checks the buttons as well.
int currentView(QWidget* page)
{
    return page->findChild<QStackedWidget*>(QStringLiteral("_pStackedWidget"))->currentIndex();
}

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

// init() gives both pages the same engine content and clears the stored view, and each test then
// builds its page, which loads at construction. The tests work through the real buttons and
// compare three things: the rows shown, the change state the host sees, and the writes that
// reached the engine.
class TstTarnRuleClassifierPage : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnRuleClassifierPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptors()
    {
        QCOMPARE(registeredPage("defectRules"),
                 TarnPageDescriptor("defectRules", "Defect rules", 800, "TarnDefectClassifierPage"));
        QCOMPARE(registeredPage("productRules"),
                 TarnPageDescriptor("productRules", "Product rules", 900, "TarnProductClassifierPage"));
    }

    void init()
    {
        // The assignment inside the check is intended: it stores the engine and fails the test
        // when there is none.
        QVERIFY(_engine = _fixture.connectHarnessEngine());
        _engine->preset("defectRuleClassifier", QVariant::fromValue(engineClassifier()));
        _engine->preset("productRuleClassifier", QVariant::fromValue(engineClassifier()));
        // The settings outlive a page, and some tests store a view. Without this the first view
        // shown would depend on which test ran before.
        TarnClientSettings().remove(QStringLiteral("rulesPageView"));
    }
    void cleanup()
    {
        // A dialog left open is reported by the test that opened it and does not disturb the next
        // one.
        QVERIFY(TarnDialog::instances().isEmpty());
        app()->disconnectFromServer();
    }

    void theStoredViewOpens_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("rulesChecked");
        QTest::addColumn<bool>("classesChecked");
        // An invalid variant stands for no stored value. The test then writes nothing to the
        // settings, and the page falls back to the rules view.
        QTest::newRow("none") << QVariant() << 0 << true << false;
        QTest::newRow("classes") << QVariant(1) << 1 << false << true;
        // Neither view: the form's own page stays, with no button checked.
        QTest::newRow("unknown") << QVariant(5) << 1 << false << false;
    }
    void theStoredViewOpens()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, view);
        QFETCH(bool, rulesChecked);
        QFETCH(bool, classesChecked);
        if (stored.isValid())
            TarnClientSettings().setValue(QStringLiteral("rulesPageView"), stored);
        // The setting has to be written before this line, because the page picks its view while it
        // is being constructed.
        TarnDefectClassifierPage page(TarnApplicationFixture::pageServices());
        QCOMPARE(currentView(&page), view);
        QCOMPARE(button(&page, "_pbtnRules")->isChecked(), rulesChecked);
        QCOMPARE(button(&page, "_pbtnClasses")->isChecked(), classesChecked);
        // Loading the classifier and choosing the view must not count as an edit.
        QVERIFY(!button(&page, "_pbtnApply")->isEnabled());
        QVERIFY(!button(&page, "_pbtnReset")->isEnabled());
        // Both views are filled at construction, whichever of them is shown.
        QCOMPARE(page.rulesView()->rows().size(), 2);
        QCOMPARE(page.classesView()->rows().size(), 2);
    }

    void theLastViewIsSharedByBothPages()
    {
        {
            // The inner block destroys the defect page before the product page is built, so the
            // chosen view has to come from the settings and not from a page that is still alive.
            TarnDefectClassifierPage defect(TarnApplicationFixture::pageServices());
            QTest::mouseClick(button(&defect, "_pbtnClasses"), Qt::LeftButton);
            QCOMPARE(currentView(&defect), 1);
        }
        TarnProductClassifierPage product(TarnApplicationFixture::pageServices());
        QCOMPARE(currentView(&product), 1);
        QVERIFY(button(&product, "_pbtnClasses")->isChecked());
        product.resize(640, 360);
        GuiScreenshot::save(&product, QStringLiteral("tarnproductclassifierpage-classes"));
    }

    void editsEnableApplyAndApplyWritesTheWholeClassifier()
    {
        TarnDefectClassifierPage page(TarnApplicationFixture::pageServices());
        // The host knows a page only through this interface, so the test takes the same way.
        auto* confirmable = qobject_cast<TarnConfirmable*>(&page);
        QVERIFY(confirmable);
        // Looks the interface up by its id string. It fails when the page no longer lists the
        // interface or when the id is changed on one side only.
        QVERIFY(page.qt_metacast("com.sarvik.TarnConfirmable/1.0"));
        QVERIFY(!confirmable->hasChanged());
        QVERIFY(!confirmable->needConfirmation());
        QTest::mouseClick(button(&page, "_pbtnClasses"), Qt::LeftButton);
        // Spot moves up: a class edit only.
        QTest::mouseClick(page.classesView()->rows().at(1)->findChild<QToolButton*>(QStringLiteral("_pbtnUp")),
                          Qt::LeftButton);
        QVERIFY(confirmable->hasChanged());
        QVERIFY(button(&page, "_pbtnApply")->isEnabled());
        QVERIFY(button(&page, "_pbtnReset")->isEnabled());
        // The rules follow their classes when they are shown again.
        QTest::mouseClick(button(&page, "_pbtnRules"), Qt::LeftButton);
        // Rule 0 still means "Hole". That class moved from index 0 to 1 when "Spot" went up, so
        // the rule's index must become 1 to keep its meaning.
        QCOMPARE(page.rulesView()->rows().at(0)->classIndex(), 1);
        // Showing the rules again rewrote their class indexes, which turns a pure class edit into
        // a change of the rules too.
        QVERIFY(page.classifierConfig()->hasRulesChanged());
        page.resize(640, 360);
        GuiScreenshot::save(&page, QStringLiteral("tarndefectclassifierpage-rules"));
        QTest::mouseClick(button(&page, "_pbtnClasses"), Qt::LeftButton);
        GuiScreenshot::save(&page, QStringLiteral("tarndefectclassifierpage-classes"));

        // Drops earlier writes, so the single write expected below is the one from the save.
        _engine->clearWrites();
        // Saves through the host's call instead of the Apply button. Both flags must be cleared
        // and both buttons' conditions follow from them.
        confirmable->saveChanges();
        QVERIFY(!confirmable->hasChanged());
        QVERIFY(!button(&page, "_pbtnApply")->isEnabled());
        const QVariantList writes = _engine->writesOf("defectRuleClassifier");
        QCOMPARE(writes.size(), 1);
        const TarnRuleClassifier written = writes.at(0).value<TarnRuleClassifier>();
        QCOMPARE(written.classInfos().at(0).name(), QStringLiteral("Spot"));
        // "Spot" was created with priority 1. It is now 0, because the priority follows the
        // position in the list.
        QCOMPARE(written.classInfos().at(0).priority(), 0);
        QCOMPARE(written.ruleCount(), 2);
        // The rules keep their order and only their class indexes swap: from 0 and 1 to 1 and 0.
        // Classes and rules must be written together, since either one alone would assign defects
        // to the wrong class.
        QCOMPARE(written.ruleAt(0).classIndex(), 1);
        QCOMPARE(written.ruleAt(1).classIndex(), 0);
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")), written.classInfos());
    }

    void resetRestoresTheEngineClassifier()
    {
        TarnProductClassifierPage page(TarnApplicationFixture::pageServices());
        ModalDialogDriver driver;
        // Must be set up before the click. Removing a row opens a modal question, and the click
        // does not return until that question is answered.
        driver.whenShown([](QDialog* shown) {
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("_pbtnYes")), Qt::LeftButton);
        });
        QTest::mouseClick(page.rulesView()->rows().at(0)->findChild<QToolButton*>(QStringLiteral("_pbtnRemoveRow")),
                          Qt::LeftButton);
        // Proves that the question was really asked. Without this check, a row removed without
        // asking would pass unnoticed.
        QVERIFY(driver.handled());
        QCOMPARE(page.rulesView()->rows().size(), 1);
        QVERIFY(button(&page, "_pbtnReset")->isEnabled());
        _engine->clearWrites();
        QTest::mouseClick(button(&page, "_pbtnReset"), Qt::LeftButton);
        QCOMPARE(page.rulesView()->rows().size(), 2);
        QCOMPARE(page.rulesView()->rules(), engineClassifier().rules());
        QVERIFY(!button(&page, "_pbtnReset")->isEnabled());
        QVERIFY(!page.hasChanged());
        // Reset only reads from the engine. A write here would mean that it had sent something
        // back.
        QVERIFY(_engine->writes().isEmpty());
    }

    void withoutAnEngineApplyStaysOff()
    {
        TarnDefectClassifierPage page(TarnApplicationFixture::pageServices());
        // The page is built while connected, so it has rows to edit. The connection is lost before
        // the edit is made.
        app()->disconnectFromServer();
        QTest::mouseClick(page.classesView()->rows().at(1)->findChild<QToolButton*>(QStringLiteral("_pbtnUp")),
                          Qt::LeftButton);
        QVERIFY(page.hasChanged());
        QVERIFY(!button(&page, "_pbtnApply")->isEnabled());
        // Reset depends on the edits alone, while Apply also needs an engine.
        QVERIFY(button(&page, "_pbtnReset")->isEnabled());
        // The host's save keeps the edits when nothing can take them.
        page.saveChanges();
        QVERIFY(page.hasChanged());
    }

private:
    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

// The fixture comes first: it provides the application that app() returns and that the pages need.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnRuleClassifierPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnruleclassifierpage.moc"
