// The client's main window as the program makes it (its page table and style sheet, the
// simulator's plug-ins loaded), without a connection: its navigation column in each of
// the client's languages.
#include "apps/qualonclient/tarnclientpages.h"
#include "apps/qualonclient/tarnclientwindow.h"
#include "gui/application/tarnapplication.h"
#include "gui/application/tarnconfigfilehandler.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTest>

class TstTarnClientWindow : public QObject
{
    Q_OBJECT

private slots:
    // A change of language changes the titles, never the column's width, and every title
    // fits it: the page beside it stays where it is.
    void theNavigationKeepsItsWidthInEveryLanguage()
    {
        TarnApplication* application = TarnApplication::instance();
        QFile sheet(qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/apps/qualonclient/configs/qualon.qss"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        application->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        const QList<QLocale::Language> languages = application->languages();
        QVERIFY(languages.contains(QLocale::German));
        QVERIFY(languages.contains(QLocale::Finnish));

        const TarnClientPages pages(TarnConfigFileHandler::filePath());
        TarnClientWindow window(pages);
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* column = window.findChild<QWidget*>(QStringLiteral("_pNavigationFrame"));
        QVERIFY(column);
        const int width = column->width();
        QSet<QString> titlesSeen;
        for (const QLocale::Language language : languages) {
            application->setLanguage(language);
            QCoreApplication::processEvents();
            QTest::qWait(50);
            const QString name = QLocale::languageToString(language);
            QVERIFY2(column->width() == width,
                     qPrintable(QStringLiteral("%1: %2 px, not %3").arg(name).arg(column->width()).arg(width)));
            for (const QString& key : pages.keys()) {
                auto* button = column->findChild<QPushButton*>(QStringLiteral("_pbtnPage_") + key);
                QVERIFY(button);
                QCOMPARE(button->text(), TarnClientPages::title(key));
                QVERIFY2(button->sizeHint().width() <= button->width(), qPrintable(name + QLatin1Char(' ') + key));
                titlesSeen << button->text();
            }
        }
        // The languages were really switched: their titles differ.
        QVERIFY(titlesSeen.size() > pages.keys().size());
        application->setLanguage(QLocale::English);
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    QFile simulator(qEnvironmentVariable("QUALON_SOURCE_DIR") + QStringLiteral("/apps/qualonclient/configs/simulator.ini"));
    if (!simulator.open(QIODevice::ReadOnly))
        qFatal("cannot read the simulator configuration");
    options.configIni = simulator.readAll();
    TarnApplicationFixture fixture(argv[0], options);
    TstTarnClientWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnclientwindow.moc"
