// The demonstration's home pages made by class name, as the client program makes them
// from its page table: what they show, their language buttons, and what follows a change
// of language (the plastic page re-translates its material texts, the other two keep
// theirs).
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpagefactory.h"
#include "platform/core/registry/jivclassregistry.h"
#include "platform/core/registry/jivpluginloader.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// As the client program makes a page: through its factory, with the services.
std::unique_ptr<QWidget> makePage(const char* className)
{
    return std::unique_ptr<QWidget>(TarnPageFactory::create(className, TarnApplicationFixture::pageServices()));
}

QString labelText(QWidget* page, const char* name)
{
    auto* label = page->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

QList<QPushButton*> languageButtons(QWidget* page)
{
    return page->findChild<QFrame*>(QStringLiteral("_pLanguageFrame"))->findChildren<QPushButton*>();
}

} // namespace

class TestTarnDemoHomePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The engines' plug-in brings the pictures, the pages' plug-in the pages.
        QCOMPARE(JivPluginLoader::load(QStringLiteral("qualondemo")).name, QStringLiteral("TarnDemoPlugin"));
        QCOMPARE(JivPluginLoader::load(QStringLiteral("qualondemopages")).name, QStringLiteral("TarnDemoPagesPlugin"));
    }

    void cleanup()
    {
        TarnApplication::instance()->setLanguage(QLocale::English);
    }

    void registeredAsWidgetsOnly()
    {
        for (const char* className : {"TarnPlasticDemoHomePage", "TarnGypsumDemoHomePage", "TarnNonWovenDemoHomePage"}) {
            const JivClassInfoRegisterer* entry = JivClassRegistry::find(className);
            QVERIFY2(entry, className);
            QCOMPARE(QByteArray(entry->superClassName()), QByteArray("QWidget"));
            QVERIFY(!JivSerializationFactory::factory<JivGenericInputArchive>(className));
            std::unique_ptr<QWidget> page = makePage(className);
            QVERIFY(page && !page->parentWidget());
        }
    }

    void showsMaterialAndLanguages()
    {
        std::unique_ptr<QWidget> plastic = makePage("TarnPlasticDemoHomePage");
        QCOMPARE(labelText(plastic.get(), "_pMainTitle"), QStringLiteral("QUALON SIMULATOR"));
        QCOMPARE(labelText(plastic.get(), "_pSimulatorTitle"), QStringLiteral("Plastic Film"));
        QVERIFY(labelText(plastic.get(), "_pSimulatorDescription").startsWith(QLatin1String("This demonstration emulates a back-lit")));
        QVERIFY(!plastic->findChild<QLabel*>(QStringLiteral("_pSimulatorImage"))->pixmap().isNull());
        // Only the plastic film has a picture in the demonstration's resources.
        std::unique_ptr<QWidget> gypsum = makePage("TarnGypsumDemoHomePage");
        QVERIFY(gypsum->findChild<QLabel*>(QStringLiteral("_pSimulatorImage"))->pixmap().isNull());

        // English first and current, then the translations the build has.
        const QList<QPushButton*> buttons = languageButtons(plastic.get());
        QStringList labels;
        for (QPushButton* button : buttons)
            labels << button->text();
        QCOMPARE(labels, (QStringList{"English", "Deutsch", "suomi"}));
        QVERIFY(buttons[0]->isChecked() && !buttons[1]->isChecked() && !buttons[2]->isChecked());
        plastic->resize(800, 450);
        QVERIFY(!GuiScreenshot::save(plastic.get(), QStringLiteral("demo-home-plastic")).isEmpty());
    }

    void languageButtonSetsTheLanguage()
    {
        std::unique_ptr<QWidget> plastic = makePage("TarnPlasticDemoHomePage");
        std::unique_ptr<QWidget> gypsum = makePage("TarnGypsumDemoHomePage");
        QTest::mouseClick(languageButtons(plastic.get())[1], Qt::LeftButton);
        QCOMPARE(TarnApplication::instance()->language(), QLocale::German);
        QCoreApplication::processEvents();
        // Every page's own title follows, and so do the material texts of every page.
        QCOMPARE(labelText(plastic.get(), "_pMainTitle"), QStringLiteral("QUALON-SIMULATOR"));
        QCOMPARE(labelText(gypsum.get(), "_pMainTitle"), QStringLiteral("QUALON-SIMULATOR"));
        QCOMPARE(labelText(plastic.get(), "_pSimulatorTitle"), QStringLiteral("Kunststofffolie"));
        QCOMPARE(labelText(gypsum.get(), "_pSimulatorTitle"), QStringLiteral("Gipskartonplatte"));
        QVERIFY(languageButtons(plastic.get())[1]->isChecked());
        QVERIFY(!languageButtons(plastic.get())[0]->isChecked());
        // The current language's button sets it again.
        QTest::mouseClick(languageButtons(plastic.get())[1], Qt::LeftButton);
        QCOMPARE(TarnApplication::instance()->language(), QLocale::German);
        std::unique_ptr<QWidget> nonwoven = makePage("TarnNonWovenDemoHomePage");
        QCOMPARE(labelText(nonwoven.get(), "_pSimulatorTitle"), QStringLiteral("Vliesstoff"));
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnDemoHomePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarndemohomepages.moc"
