// The home page: the versions with and without an engine and after a language change,
// one button per language with its native name, the current one checked.
#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/pages/tarnhomepage.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Keeps the fixture because some tests need the application itself, to connect and disconnect an
// engine and to ask for its languages. The fixture is held by reference and must outlive this
// object, which main() ensures by declaring it first.
class TestTarnHomePage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnHomePage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("home"), TarnPageDescriptor("home", "Home", 100, "TarnHomePage"));
    }

    void versionsFollowTheConnection()
    {
        TarnHomePage page(TarnApplicationFixture::pageServices());
        // The label is looked up once and read again after connecting and after the language
        // change, so the page must update this same widget and not replace it.
        auto* server = page.findChild<QLabel*>(QStringLiteral("_plblServerVersion"));
        QCOMPARE(server->text(), QStringLiteral("Not available"));
        QCOMPARE(page.findChild<QLabel*>(QStringLiteral("_plblClientVersion"))->text(), QStringLiteral("3.3.0"));
        QVERIFY(_fixture.connectHarnessEngine());
        QCOMPARE(server->text(), QStringLiteral("harness"));
        // Re-translating empties the labels; the page fills them again.
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers the event before it returns, so the text can be compared at once
        // without running the event loop.
        QCoreApplication::sendEvent(&page, &change);
        QCOMPARE(server->text(), QStringLiteral("harness"));
        // The connection belongs to the shared application and not to the page, so it is closed
        // here for the tests that follow.
        _fixture.application().disconnectFromServer();
    }

    void oneButtonPerLanguage()
    {
        TarnHomePage page(TarnApplicationFixture::pageServices());
        // Counts every push button on the page, so adding one for another purpose would break the
        // comparison. Buttons and languages must also be in the same order, as they are matched by
        // index.
        const QList<QPushButton*> buttons = page.findChildren<QPushButton*>();
        const QList<QLocale::Language> languages = _fixture.application().languages();
        QCOMPARE(buttons.size(), languages.size());
        QCOMPARE(buttons.first()->text(), QStringLiteral("English"));
        QVERIFY(buttons.first()->isChecked());
        for (int i = 1; i < buttons.size(); ++i) {
            QCOMPARE(buttons.at(i)->text(), QLocale(languages.at(i)).nativeLanguageName());
            QVERIFY(!buttons.at(i)->isChecked());
        }
    }

    void usPrefix()
    {
        // The prefix goes together with the space after it, and only at the start of the text and
        // in this exact case.
        QCOMPARE(TarnHomePage::withoutUsPrefix(QStringLiteral("U.S. English")), QStringLiteral("English"));
        QCOMPARE(TarnHomePage::withoutUsPrefix(QStringLiteral("English U.S. ")), QStringLiteral("English U.S. "));
        QCOMPARE(TarnHomePage::withoutUsPrefix(QStringLiteral("u.s. English")), QStringLiteral("u.s. English"));
    }

private:
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnHomePage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnhomepage.moc"
