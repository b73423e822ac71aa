// The select-classifier page: the folder rule, the buttons of the configuration files
// (order, texts, the current one checked, the pattern's case), and a file that cannot be
// loaded: its message, and the engine's properties left alone.
#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/ui/uitestpages.h"
#include "ui/pages/tarnselectclassifierpage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestTarnSelectClassifierPage : public QObject
{
    Q_OBJECT

public:
    explicit TestTarnSelectClassifierPage(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // The key, navigation title, place among the pages and class the plug-in registers.
    void descriptor()
    {
        QCOMPARE(registeredPage("selectClassifier"),
                 TarnPageDescriptor("selectClassifier", "Classifier", 700, "TarnSelectClassifierPage"));
    }

    void initTestCase() { QVERIFY(QDir(folder()).removeRecursively()); }
    void init()
    {
        _engine = _fixture.connectHarnessEngine();
        QVERIFY(_engine);
        _engine->preset("marlaClassifierName", QStringLiteral("b"));
    }
    void cleanup() { _fixture.application().disconnectFromServer(); }
    void cleanupTestCase() { QDir(folder()).removeRecursively(); }

    void folderRule_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("folder");
        QTest::newRow("release") << "/opt/qualon/release" << "/opt/qualon/marla";
        QTest::newRow("debug") << "/opt/qualon/debug" << "/opt/qualon/marla";
        QTest::newRow("backslash") << "C:\\qualon\\release" << "C:\\qualon/marla";
        QTest::newRow("capitalised") << "/opt/qualon/Release" << "/opt/qualon/Release/marla";
        QTest::newRow("not the last element") << "/opt/release/bin" << "/opt/release/bin/marla";
        QTest::newRow("line break after it") << "/opt/qualon/release\n" << "/opt/qualon/release\n/marla";
    }

    void folderRule()
    {
        QFETCH(QString, program);
        QTEST(TarnSelectClassifierPage::configurationFolder(program), "folder");
    }

    void noConfigurations()
    {
        TarnSelectClassifierPage page(TarnApplicationFixture::pageServices());
        auto* label = page.findChild<QLabel*>(QStringLiteral("_pTitleLabel"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("No configurations found."));
        QVERIFY(page.findChildren<QPushButton*>().isEmpty());
    }

    void buttonsAndLoading()
    {
        QVERIFY(QDir().mkpath(folder()));
        writeFile(QStringLiteral("b.cft"), "not an engine file");
        writeFile(QStringLiteral("A.cft"), "not an engine file either");
        writeFile(QStringLiteral("notes.txt"), "");
        // The pattern matches whatever the case of the suffix.
        writeFile(QStringLiteral("c.CFT"), "");
        TarnSelectClassifierPage page(TarnApplicationFixture::pageServices());
        const QList<QPushButton*> buttons = page.findChildren<QPushButton*>(QStringLiteral("_pbtnMarlaFile"));
        QCOMPARE(buttons.size(), 3);
        const QString time = QFileInfo(folder() + QStringLiteral("/A.cft"))
                                 .lastModified()
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        QCOMPARE(buttons.at(0)->text(), QStringLiteral("A\n") + time);
        QVERIFY(buttons.at(1)->text().startsWith(QStringLiteral("b\n")));
        QVERIFY(buttons.at(2)->text().startsWith(QStringLiteral("c\n")));
        QVERIFY(!buttons.at(0)->isChecked());
        QVERIFY(buttons.at(1)->isChecked());

        // The one in use: nothing to do.
        buttons.at(1)->click();
        QVERIFY(_engine->writes().isEmpty());

        // A file that is no engine file: the message, and the engine keeps its configuration.
        // The message box is found among the top-level widgets while it runs.
        QString title;
        QString text;
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible()) {
                    title = box->windowTitle();
                    text = box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        closer.start(20);
        buttons.at(0)->click();
        closer.stop();
        QCOMPARE(title, QStringLiteral("Loading error"));
        QVERIFY(!text.isEmpty());
        QVERIFY(_engine->writes().isEmpty());
        QVERIFY(buttons.at(0)->isChecked());

    }

private:
    static QString folder() { return QCoreApplication::applicationDirPath() + QStringLiteral("/marla"); }

    static void writeFile(const QString& name, const QByteArray& content)
    {
        QFile file(folder() + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    TarnApplicationFixture& _fixture;
    HarnessEngine* _engine = nullptr;
};

int main(int argc, char** argv)
{
    // A native message box of the platform theme would be out of the test's reach.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TarnApplicationFixture fixture(argv[0]);
    TestTarnSelectClassifierPage test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnselectclassifierpage.moc"
