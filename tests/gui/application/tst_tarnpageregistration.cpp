// A page registered with a plug-in's table: made by its factory with the services it is
// handed, by name without them, and gone with the table; a second factory of a class name
// changes nothing of the first.
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnpagefactory.h"
#include "gui/application/tarnpagemanager.h"
#include "gui/application/tarnpageregistration.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QFrame>
#include <QTest>
#include <memory>

namespace {

// Both constructor arguments have defaults, so a page can also be built with nothing in hand. It
// then holds an empty TarnPageServices, which is how the test tells a page made by name from one
// made with services.
class ProbePage : public QFrame
{
public:
    explicit ProbePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr)
        : QFrame(parent), services(services)
    {
    }
    // Held by value: the default argument is a temporary that is gone once the constructor call
    // ends, so a reference here would dangle.
    const TarnPageServices services;
};

// Gives a plain QFrame, so a dynamic_cast to ProbePage fails as soon as this factory is used in
// place of the first one.
QWidget* makeOther(const TarnPageServices&)
{
    auto* page = new QFrame;
    page->setObjectName(QStringLiteral("other"));
    return page;
}

} // namespace

class TstTarnPageRegistration : public QObject
{
    Q_OBJECT

private slots:
    void pageIsMadeWithItsServicesWhileRegistered()
    {
        // Held by pointer so that the registration can be ended in the middle of the test with
        // reset().
        auto table = std::make_unique<JivRegistrationTable>("TarnPageRegistrationTest");
        TarnPageRegistration::add<ProbePage>(*table, "probe", "Probe", 5000, "ProbePage");
        QCOMPARE(TarnPageManager::page(QStringLiteral("probe")).className(), QByteArray("ProbePage"));

        // The page comes without a parent, so the unique_ptr is its only owner.
        std::unique_ptr<QWidget> page(TarnPageFactory::create("ProbePage", TarnApplicationFixture::pageServices()));
        auto* probe = dynamic_cast<ProbePage*>(page.get());
        QVERIFY(probe);
        QCOMPARE(probe->services.application(), TarnApplication::instance());
        QCOMPARE(probe->services.engineConnection(), TarnApplication::instance()->engineConnection());
        QCOMPARE(probe->services.classCatalogue(), TarnApplication::instance()->classCatalogue());
        QVERIFY(!probe->parentWidget());

        // Made by name alone it has no services and still is a page.
        JivSerialization::Void none;
        std::unique_ptr<QWidget> bare(JivSerializationFactory::create<QWidget, JivSerialization::Void>("ProbePage", none));
        QVERIFY(dynamic_cast<ProbePage*>(bare.get()));
        QVERIFY(!static_cast<ProbePage*>(bare.get())->services.application());
        QVERIFY(!static_cast<ProbePage*>(bare.get())->services.engine());

        // Destroying the table takes back both halves of the registration: the factory then gives
        // null and the manager an invalid page.
        table.reset();
        QVERIFY(!TarnPageFactory::create("ProbePage", TarnApplicationFixture::pageServices()));
        QVERIFY(!TarnPageManager::page(QStringLiteral("probe")).isValid());
    }

    void aSecondFactoryOfAClassChangesNothing()
    {
        const auto makeProbe = [](const TarnPageServices& services) -> QWidget* { return new ProbePage(services); };
        TarnPageFactory first("ProbePage", makeProbe);
        {
            // The inner scope destroys the second factory before the last lookups, so they also
            // show that its destructor leaves the first one's entry in place.
            TarnPageFactory second("ProbePage", &makeOther);
            std::unique_ptr<QWidget> page(TarnPageFactory::create("ProbePage", TarnPageServices()));
            QVERIFY(dynamic_cast<ProbePage*>(page.get()));
        }
        std::unique_ptr<QWidget> page(TarnPageFactory::create("ProbePage", TarnPageServices()));
        QVERIFY(dynamic_cast<ProbePage*>(page.get()));
        // An unknown class name gives null.
        QVERIFY(!TarnPageFactory::create("NoSuchPage", TarnPageServices()));
    }
};

int main(int argc, char** argv)
{
    // Declared before the test object and so destroyed after it.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnPageRegistration test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnpageregistration.moc"
