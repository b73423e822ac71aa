// The export thread writes the report files of snapshots taken by hand; the CSV lines
// are compared whole, the PDF and the printed page (through a print server the test
// starts) are read back with pdftotext.
#include "gui/export/tarnexportthread.h"
#include "gui/export/tarnproductreportimage.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/cupstestserver.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/popplertools.h"
#include "tests/gui/reportfilelines.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include <cmath>

namespace {

TarnProductReport::Defect defect(double x, double y, const QString& className, double diameter = 0)
{
    TarnProductReport::Defect d;
    d.mmX = x;
    d.mmY = y;
    d.className = className;
    d.diameter = diameter;
    return d;
}

TarnProductReport report(const QString& code, QList<TarnProductReport::Defect> defects = {})
{
    TarnProductReport r;
    r.valid = true;
    r.codeText = code;
    r.defectCount = int(defects.size()) + 1;
    r.length = 5000;
    r.left = 100;
    r.span = 1900;
    r.defects = defects;
    return r;
}

// More defects than the report's table has rows, the first of them with a class.
QList<TarnProductReport::Defect> sixtyTwoDefects()
{
    QList<TarnProductReport::Defect> defects;
    for (int i = 0; i < 62; ++i)
        defects.append(defect(150 + i * 25, 60 * i + 10, i == 0 ? QStringLiteral("Scratch") : QString()));
    return defects;
}

} // namespace

class TestTarnExportThread : public QObject
{
    Q_OBJECT

private:
    // The print server of the printing tests, started once; null when it cannot run
    // (the reason in _printServerError).
    CupsTestServer* printServer()
    {
        if (!_printServer && _printServerError.isEmpty()) {
            auto server = std::make_unique<CupsTestServer>();
            if (server->start()) {
                server->useInThisProcess();
                _printServer = std::move(server);
            } else {
                _printServerError = QStringLiteral("no print server: %1").arg(server->errorString());
            }
        }
        return _printServer.get();
    }

    std::unique_ptr<CupsTestServer> _printServer;
    QString _printServerError;

    // Runs one export and waits for its end; the signals are given back.
    void run(TarnExportThread& thread, const QList<QPair<TarnProductReport, TarnExportSettings>>& jobs,
             QList<int>* progress = nullptr, QStringList* errors = nullptr)
    {
        QSignalSpy state(&thread, &TarnExportThread::exportStateChanged);
        QSignalSpy progressSpy(&thread, &TarnExportThread::exportProgress);
        QSignalSpy errorSpy(&thread, &TarnExportThread::exportError);
        thread.startExport(jobs);
        QVERIFY(thread.wait(60000));
        QCoreApplication::processEvents();
        QCOMPARE(state.count(), 2);
        if (progress)
            for (const auto& args : progressSpy)
                progress->append(args.at(0).toInt());
        if (errors)
            for (const auto& args : errorSpy)
                errors->append(args.at(0).toString());
    }

private slots:
    void csvLinesAndFlips_data()
    {
        QTest::addColumn<bool>("flipX");
        QTest::addColumn<bool>("flipY");
        QTest::addColumn<QString>("row");
        QTest::newRow("plain") << false << false << "Hole;;300;4000;1.5";
        QTest::newRow("flip across") << true << false << "Hole;;1600;4000;1.5";
        QTest::newRow("flip along") << false << true << "Hole;;300;1000;1.5";
    }
    void csvLinesAndFlips()
    {
        QFETCH(bool, flipX);
        QFETCH(bool, flipY);
        QFETCH(QString, row);
        QTemporaryDir dir;
        TarnExportThread thread;
        const QVariantMap settings{{"directory", dir.path()}, {"saveCSV", true}, {"flipX", flipX}, {"flipY", flipY},
                                   {"name", "day"}};
        // A class name with the separator and a quote is quoted; beyond the length, Y flips to 0.
        run(thread, {{report("R1", {defect(400, 4000, "Hole", 1.5), defect(100.5, 6000, "a;\"b\""),
                                    defect(200, 0, QString())}),
                      settings}});
        const QStringList got = reportFileLines(dir.path() + "/day_R1.csv");
        QCOMPARE(got.value(0), QStringLiteral("Product code;R1"));
        QCOMPARE(got.value(3), QStringLiteral("Defect count;4"));
        QCOMPARE(got.value(4), QStringLiteral("Length;") + Tarn::lengthToString(5000, -1));
        QCOMPARE(got.value(5), QString());
        QCOMPARE(got.value(6), QStringLiteral("Defect class;Time;X (mm);Y (mm);Size"));
        QCOMPARE(got.value(7), row);
        QCOMPARE(got.value(8), QStringLiteral("\"a;\"\"b\"\"\";;%1;%2;0")
                                   .arg(flipX ? "1899.5" : "0.5", flipY ? "0" : "6000"));
        QCOMPARE(got.value(9).section(';', 0, 0), QStringLiteral("Undefined"));
        QCOMPARE(got.size(), 11); // the last line ends with a line break
    }

    void finishingCutsAHugeReportShortAndLeavesNoHalfFile()
    {
        // Written whole, this report takes seconds (its CSV alone about two): the owner's
        // exit waits out a short grace, then the thread leaves the product it is inside.
        QList<TarnProductReport::Defect> defects;
        constexpr int count = 400000;
        defects.reserve(count);
        const QString className = QStringLiteral("Hole");
        for (int i = 0; i < count; ++i)
            defects.append(defect(100 + i % 1800, i * 0.01, className, 1.0));
        QTemporaryDir dir;
        TarnExportThread thread;
        QSignalSpy state(&thread, &TarnExportThread::exportStateChanged);
        const QVariantMap settings{{"directory", dir.path()}, {"saveCSV", true}, {"savePDF", true}};
        thread.startExport(QList<QPair<TarnProductReport, TarnExportSettings>>{{report("Huge", defects), settings}});
        const QString csv = dir.path() + "/Huge.csv";
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(csv), 20000);

        constexpr int grace = 200;
        QElapsedTimer clock;
        clock.start();
        thread.finish(grace);
        QVERIFY2(clock.elapsed() < grace + 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(thread.isFinished());
        QCoreApplication::processEvents();
        QCOMPARE(state.count(), 2);
        // The file being written went with the abort; one finished before it is whole.
        QVERIFY(!QFileInfo::exists(dir.path() + "/Huge.pdf"));
        if (QFileInfo::exists(csv))
            QCOMPARE(reportFileLines(csv).size(), count + 8);
    }

    void reverseOrderProgressAndNumberedNames()
    {
        QTemporaryDir dir;
        for (const char* existing : {"/P.csv", "/P_2.csv"}) {
            QFile file(dir.path() + existing);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TarnExportThread thread;
        const QVariantMap settings{{"directory", dir.path()}, {"saveCSV", true}};
        QList<int> progress;
        run(thread, {{report("P"), settings}, {report("Q"), settings}, {TarnProductReport(), settings},
                     {report("P"), settings}},
            &progress);
        QCOMPARE(progress, (QList<int>{25, 50, 75, 100}));
        // Worked from the end: the last "P" takes _3, the first one _4.
        QVERIFY(QFileInfo(dir.path() + "/P_3.csv").size() > 0);
        QVERIFY(QFileInfo::exists(dir.path() + "/P_4.csv"));
        QVERIFY(QFileInfo(dir.path() + "/P_4.csv").lastModified() >= QFileInfo(dir.path() + "/P_3.csv").lastModified());
        QVERIFY(QFileInfo::exists(dir.path() + "/Q.csv"));
        QCOMPARE(QFileInfo(dir.path() + "/P.csv").size(), 0); // never overwritten
    }

    void codesCannotLeaveTheFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("out"));
        TarnExportThread thread;
        run(thread, {{report("../x/y:z\n"), QVariantMap{{"directory", dir.path() + "/out"}, {"saveCSV", true}}}});
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(dir.path() + "/out").entryList(QDir::Files), QStringList{"__x_y_z_.csv"});
        // The file still names the product as it is.
        const QStringList got = reportFileLines(dir.path() + "/out/__x_y_z_.csv");
        QCOMPARE(got.value(0), QStringLiteral("Product code;\"../x/y:z"));
        QCOMPARE(got.value(1), QStringLiteral("\""));
    }

    void missingFolderIsReported()
    {
        QTemporaryDir dir;
        TarnExportThread thread;
        const QString missing = dir.path() + "/missing";
        QStringList errors;
        QList<int> progress;
        run(thread, {{report("A"), QVariantMap{{"directory", missing}, {"saveCSV", true}, {"savePDF", true}}},
                     {report("B"), QVariantMap{{"directory", missing}, {"saveCSV", true}}}},
            &progress, &errors);
        QCOMPARE(errors, (QStringList{QStringLiteral("Could not write csv file %1/B.csv.").arg(missing),
                                      QStringLiteral("Could not write csv file %1/A.csv.").arg(missing),
                                      QStringLiteral("Could not write pdf file %1/A.pdf.").arg(missing)}));
        QCOMPARE(progress, (QList<int>{50, 100}));
    }

    void pdfPageReadsBack()
    {
        if (const QString missing = PopplerTools::missing(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
        QTemporaryDir dir;
        TarnExportThread thread;
        run(thread, {{report("ROLL42", sixtyTwoDefects()), QVariantMap{{"directory", dir.path()}, {"savePDF", true}}}});
        const QString pdf = dir.path() + "/ROLL42.pdf";
        QVERIFY(QFileInfo::exists(pdf));
        const QString text = PopplerTools::text(pdf);
        for (const char* expected : {"ROLL42", "ID", "CLASS", "Scratch", "Unknown", "60"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QCOMPARE(PopplerTools::pageCount(pdf), 1);
        // Looked at as an operator would: the first page as an image beside the screenshots.
        QVERIFY(PopplerTools::renderFirstPage(pdf, GuiScreenshot::directory() + "/tarn_export_report.png"));
    }

    // The page goes to the default printer of a print server of the test's own; what the
    // queue received is read back as the printed page.
    void printedPageIsTheReportPage()
    {
        if (const QString missing = PopplerTools::missing(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
        CupsTestServer* server = printServer();
        if (!server)
            QSKIP(qPrintable(_printServerError));
        QTemporaryDir dir;
        TarnExportThread thread;
        const int before = server->completedJobCount();
        QStringList errors;
        run(thread, {{report("ROLL43", sixtyTwoDefects()), QVariantMap{{"directory", dir.path()}, {"savePDF", true}, {"print", true}}}},
            nullptr, &errors);
        QCOMPARE(errors, QStringList());
        QVERIFY2(server->waitUntilIdle(), qPrintable(server->errorString()));
        QCOMPARE(server->completedJobCount(), before + 1);
        const QString printed = server->printedFile();
        QCOMPARE(PopplerTools::pageCount(printed), 1);
        const QString text = PopplerTools::text(printed);
        for (const char* expected : {"ROLL43", "CLASS", "Scratch", "60"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        // The printed page is the PDF page, and the PDF was not overwritten by the print.
        QCOMPARE(text, PopplerTools::text(dir.path() + "/ROLL43.pdf"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ROLL43.pdf"});
        QVERIFY(PopplerTools::renderFirstPage(printed, GuiScreenshot::directory() + "/tarn_export_printed.png"));
    }

    void failingQueueIsReported_data()
    {
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("refuses jobs") << false << true;
        QTest::newRow("stopped") << true << false;
    }
    void failingQueueIsReported()
    {
        QFETCH(bool, accepting);
        QFETCH(bool, enabled);
        CupsTestServer* server = printServer();
        if (!server)
            QSKIP(qPrintable(_printServerError));
        QVERIFY2(server->setAcceptingJobs(accepting) && server->setEnabled(enabled), qPrintable(server->errorString()));
        const auto restore = qScopeGuard([server] {
            server->setAcceptingJobs(true);
            server->setEnabled(true);
        });
        const int before = server->completedJobCount();
        QTemporaryDir dir;
        TarnExportThread thread;
        QStringList errors;
        QList<int> progress;
        run(thread, {{report("R8"), QVariantMap{{"directory", dir.path()}, {"savePDF", true}, {"print", true}}},
                     {report("R9"), QVariantMap{{"directory", dir.path()}, {"saveCSV", true}}}},
            &progress, &errors);
        QCOMPARE(errors, QStringList{QStringLiteral("Could not print R8.")});
        QCOMPARE(progress, (QList<int>{50, 100}));
        // The other outputs of the run are written, and no page waits in the queue to
        // come out later, unannounced.
        QVERIFY(QFileInfo::exists(dir.path() + "/R8.pdf"));
        QVERIFY(QFileInfo::exists(dir.path() + "/R9.csv"));
        QVERIFY2(server->waitUntilIdle(1000), qPrintable(server->errorString()));
        QCOMPARE(server->completedJobCount(), before);
    }

    void failingPrinterIsReported()
    {
        // No print server answers here: the print cannot go anywhere and must say so,
        // while the PDF of the same pair is still written.
        _printServer.reset();
        qputenv("CUPS_SERVER", QFile::encodeName(QDir::tempPath() + "/no-cups-here.sock"));
        const auto restore = qScopeGuard([] { qunsetenv("CUPS_SERVER"); });
        QTemporaryDir dir;
        TarnExportThread thread;
        QStringList errors;
        run(thread, {{report("R7"), QVariantMap{{"directory", dir.path()}, {"savePDF", true}, {"print", true}}}}, nullptr, &errors);
        QCOMPARE(errors, QStringList{QStringLiteral("Could not print R7.")});
        QVERIFY(QFileInfo::exists(dir.path() + "/R7.pdf"));
    }

    void calcStepBands_data()
    {
        QTest::addColumn<double>("extent");
        QTest::addColumn<int>("interval");
        QTest::addColumn<double>("stepMm");
        QTest::newRow("1000 exactly") << 1000.0 << 2 << 100.0;
        QTest::newRow("just above 1000") << 1000.5 << 5 << 100.0;
        QTest::newRow("above 100000") << 100001.0 << 1 << 50000.0;
        QTest::newRow("above 30000000") << 3.0e7 + 1 << 5 << 1.0e6;
        QTest::newRow("NaN") << std::nan("") << 2 << 100.0;
    }
    void calcStepBands()
    {
        QFETCH(double, extent);
        QFETCH(int, interval);
        QFETCH(double, stepMm);
        int gotInterval = 0;
        double step = 0;
        TarnProductReportImage::calcStep(&gotInterval, &step, 2.0, extent);
        QCOMPARE(gotInterval, interval);
        QCOMPARE(step, 2.0 * stepMm);
    }

    void unusableOrAbsurdExtentsStillDraw()
    {
        // An infinite extent would give a zero step and a ruler that never ends; an absurd
        // finite one (a damaged stored length) a tick per step of a length no page shows.
        for (double extent : {double(INFINITY), 0.0, -5.0, std::nan(""), 1e12, 1e300, 1.7e308}) {
            TarnProductReport r = report("X", {defect(10, 10, "A")});
            r.span = extent;
            r.length = extent;
            const QImage image = TarnProductReportImage::create("X", r, QSize(400, 600), false, false);
            QCOMPARE(image.size(), QSize(400, 600));
            QCOMPARE(image.format(), QImage::Format_RGB32);
        }
        QVERIFY(TarnProductReportImage::create("X", report("X"), QSize(), false, false).isNull());
    }
};

QTEST_MAIN(TestTarnExportThread)
#include "tst_tarnexportthread.moc"
