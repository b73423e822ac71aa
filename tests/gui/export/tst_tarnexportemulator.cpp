// Product reports of rolls finished by the plastic film simulator running in this
// process: exported automatically at the end of a roll under the stored settings and on
// request through TarnApplication::exportProducts. The CSV rows are compared with the
// defects the live model holds, the PDF and the printed page (through a print server of
// the test's own) are read back with pdftotext and looked at as pictures.
#include "tests/gui/guitestmain.h"
#include "tests/gui/reportfilelines.h"

#include "gui/models/tarnobservationmodel.h"
#include "core/classification/tarnclassinfo.h"
#include "core/tarnproductid.h"
#include "core/tarnunits.h"
#include "tests/support/cupstestserver.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/popplertools.h"
#include "gui/application/tarnclientsettings.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The lines of a report file without the empty text after its last line break.
QStringList lines(const QString& path)
{
    QStringList all = reportFileLines(path);
    if (!all.isEmpty() && all.last().isEmpty())
        all.removeLast();
    return all;
}

QString number(double value)
{
    // A text stream's default for floating-point numbers: %g with 6 significant digits.
    return QString::number(value, 'g', 6);
}

QString codeText(const TarnProductIterator& product)
{
    return product->productCode().isEmpty() ? Tarn::toString(product->productId()) : product->productCode();
}

int firstClassId(const TarnDefectIterator& defect)
{
    const JivVariant value = defect->data(Tarn::ClassificationRole);
    if (value.type() != JivVariant::IntMatrix || value.value<JivMatrix<int>>().rows() < 1)
        return -1;
    return value.value<JivMatrix<int>>().at(0, 0);
}

// The CSV rows the model's defects of a product give, in the model's order, for the
// defects whose first class is in classes; positions from the left edge, nothing flipped.
QStringList expectedRows(const TarnAbstractObservationModel* model, Tarn::ProductId id, const QList<int>& classes)
{
    const TarnProductIterator product = model->product(id);
    const double left = std::isnan(product->leftEdge()) ? 0.0 : product->leftEdge();
    QStringList rows;
    for (TarnDefectIterator it = model->firstDefect(id); it.isValid(); ++it) {
        if (!classes.contains(firstClassId(it)))
            continue;
        const QStringList names = it->data(Tarn::DefectClassNamesRole).value<QStringList>();
        const JivVariant diameter = it->data(Tarn::DefectDiameterRole);
        rows << QStringList{names.isEmpty() ? QStringLiteral("Undefined") : names.first(), Tarn::dateTimeToString(it->time()),
                            number(it->mmX() - left), number(it->mmY()),
                            number(diameter.type() == JivVariant::Double ? diameter.value<double>() : 0.0)}
                    .join(QLatin1Char(';'));
    }
    return rows;
}

QVariantList variants(const QList<int>& ids)
{
    QVariantList list;
    for (int id : ids)
        list << id;
    return list;
}

} // namespace

class TstTarnExportEmulator : public QObject
{
    Q_OBJECT

private:
    TarnObservationModel* model() const { return qobject_cast<TarnObservationModel*>(connection()->model()); }

    // Every defect class of the engine and -1 for defects without one.
    QList<int> allClasses() const
    {
        QList<int> ids{-1};
        for (const TarnClassInfo& info : app()->classCatalogue()->classInfos(QStringLiteral("defect")))
            ids << info.classId();
        return ids;
    }

    // Connects, watches a roll from its start until it holds some defects, calls
    // beforeEnd and finishes the roll; its id, or the invalid id (after a failed check)
    // when that fails.
    Tarn::ProductId finishWatchedRoll(const std::function<void(Tarn::ProductId)>& beforeEnd = {})
    {
        Tarn::ProductId watched = Tarn::invalidProductId;
        [&] {
            QVERIFY(app()->connectToServer());
            QVERIFY(model());
            QSignalSpy started(model(), &TarnAbstractObservationModel::productStarted);
            QSignalSpy finished(model(), &TarnAbstractObservationModel::productFinished);
            // The roll under way began before the client came: a new one is watched whole.
            QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 60000);
            QMetaObject::invokeMethod(connection()->engine(), "changeRoll", Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 2, 60000);
            const Tarn::ProductId id = model()->currentProductId();
            QTRY_VERIFY_WITH_TIMEOUT(model()->defectCount(id) >= 3, 120000);
            if (beforeEnd)
                beforeEnd(id);
            // The roll under way at the start has finished by now as well.
            const qsizetype finishedBefore = finished.count();
            QMetaObject::invokeMethod(connection()->engine(), "changeRoll", Qt::QueuedConnection);
            QTRY_VERIFY_WITH_TIMEOUT(finished.count() > finishedBefore, 60000);
            QVERIFY(model()->product(id)->isFinished());
            watched = id;
        }();
        return watched;
    }

    // Waits until the roll's summary and its last defects are in the model.
    void waitUntilSettled(Tarn::ProductId id)
    {
        QTRY_VERIFY_WITH_TIMEOUT(model()->product(id)->data(Tarn::DefectCountRole).isValid(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(model()->defectCount(id), model()->product(id)->defectCount(), 10000);
    }

    void checkPdf(const QString& pdf, const QString& code, const QString& picture)
    {
        QCOMPARE(PopplerTools::pageCount(pdf), 1);
        const QString text = PopplerTools::text(pdf);
        for (const QString& expected : {code, QStringLiteral("CLASS")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QVERIFY(PopplerTools::renderFirstPage(pdf, GuiScreenshot::directory() + QLatin1Char('/') + picture));
    }

    std::unique_ptr<CupsTestServer> _printServer;
    QString _printServerError;
    QTemporaryDir _folder;

private slots:
    void initTestCase()
    {
        if (const QString missing = PopplerTools::missing(); !missing.isEmpty())
            QFAIL(qPrintable(missing));
        auto server = std::make_unique<CupsTestServer>();
        if (server->start()) {
            server->useInThisProcess();
            _printServer = std::move(server);
        } else {
            _printServerError = QStringLiteral("no print server: %1").arg(server->errorString());
        }
    }

    void cleanup()
    {
        app()->setExportSettings({});
        QTRY_VERIFY_WITH_TIMEOUT(!app()->isExportRunning(), 60000);
        app()->disconnectFromServer();
    }

    // Two stored settings, one of them automatic: the finished roll gets the automatic
    // one's files, with the rows of the defects the model held when the roll ended.
    void finishedRollIsExportedAutomatically()
    {
        const QString directory = _folder.path() + QStringLiteral("/auto");
        QVERIFY(QDir().mkpath(directory));
        std::unique_ptr<QSignalSpy> state;
        std::unique_ptr<QSignalSpy> errors;
        QStringList expected;
        int countAtEnd = -1;
        // Applied while the watched roll runs, so that only its end exports.
        const Tarn::ProductId id = finishWatchedRoll([&](Tarn::ProductId watched) {
            app()->setExportSettings({QVariantMap{{"name", "shift"}, {"exportType", 1}, {"directory", directory},
                                                  {"saveCSV", true}, {"savePDF", true}, {"classes", variants(allClasses())}},
                                      QVariantMap{{"name", "byHand"}, {"exportType", 0}, {"directory", directory},
                                                  {"saveCSV", true}}});
            state = std::make_unique<QSignalSpy>(app(), &TarnApplication::exportStateChanged);
            errors = std::make_unique<QSignalSpy>(app(), &TarnApplication::exportError);
            // Connected after the export thread: runs right after it took the roll, and
            // sees the model as the report does. The engine's summary of the roll and
            // its last defects may still be on their way then.
            connect(model(), &TarnAbstractObservationModel::productFinished, this, [&, watched] {
                if (countAtEnd < 0) {
                    expected = expectedRows(model(), watched, allClasses());
                    countAtEnd = model()->product(watched)->defectCount();
                }
            });
        });
        QVERIFY(id != Tarn::invalidProductId);
        QTRY_VERIFY_WITH_TIMEOUT(state->count() >= 2 && !app()->isExportRunning(), 60000);
        QCOMPARE(errors->count(), 0);
        waitUntilSettled(id);

        const QString code = codeText(model()->product(id));
        QCOMPARE(QDir(directory).entryList(QDir::Files),
                 (QStringList{QStringLiteral("shift_%1.csv").arg(code), QStringLiteral("shift_%1.pdf").arg(code)}));
        const QStringList csv = lines(directory + QStringLiteral("/shift_%1.csv").arg(code));
        QCOMPARE(csv.value(0), QStringLiteral("Product code;") + code);
        QCOMPARE(csv.value(1), QStringLiteral("Start time;") + Tarn::dateTimeToString(model()->product(id)->time()));
        QCOMPARE(csv.value(5), QString());
        QCOMPARE(csv.value(6), QStringLiteral("Defect class;Time;X (mm);Y (mm);Size"));
        QCOMPARE(csv.value(3), QStringLiteral("Defect count;%1").arg(countAtEnd));
        QVERIFY2(expected.size() >= 3, qPrintable(csv.join(QLatin1Char('\n'))));
        QCOMPARE(csv.mid(7), expected);
        checkPdf(directory + QStringLiteral("/shift_%1.pdf").arg(code), code, QStringLiteral("tarn_export_emulator_auto.png"));
    }

    // The operator exports the settled roll with one class only, as CSV, PDF and print.
    void finishedRollIsExportedOnRequest()
    {
        const Tarn::ProductId id = finishWatchedRoll();
        QVERIFY(id != Tarn::invalidProductId);
        waitUntilSettled(id);
        QVERIFY(!app()->isExportRunning());
        const int firstClass = firstClassId(model()->firstDefect(id));
        const QStringList expected = expectedRows(model(), id, {firstClass});
        QVERIFY(!expected.isEmpty());

        const QString directory = _folder.path() + QStringLiteral("/manual");
        QVERIFY(QDir().mkpath(directory));
        const bool print = bool(_printServer);
        const int printedBefore = print ? _printServer->completedJobCount() : 0;
        QSignalSpy state(app(), &TarnApplication::exportStateChanged);
        QSignalSpy progress(app(), &TarnApplication::exportProgress);
        QSignalSpy errors(app(), &TarnApplication::exportError);
        app()->exportProducts({model()->product(id)},
                              QVariantMap{{"directory", directory}, {"saveCSV", true}, {"savePDF", true},
                                          {"print", print}, {"classes", QVariantList{firstClass}}});
        QTRY_VERIFY_WITH_TIMEOUT(state.count() == 2, 60000);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(0).toInt(), 100);

        const TarnProductIterator product = model()->product(id);
        const QString code = codeText(product);
        const QStringList csv = lines(directory + QLatin1Char('/') + code + QStringLiteral(".csv"));
        QCOMPARE(csv.mid(0, 7), (QStringList{QStringLiteral("Product code;") + code,
                                             QStringLiteral("Start time;") + Tarn::dateTimeToString(product->time()),
                                             QStringLiteral("End time;") + Tarn::dateTimeToString(product->endTime()),
                                             QStringLiteral("Defect count;%1").arg(product->defectCount()),
                                             QStringLiteral("Length;") + Tarn::lengthToString(product->length(), -1),
                                             QString(), QStringLiteral("Defect class;Time;X (mm);Y (mm);Size")}));
        QCOMPARE(csv.mid(7), expected);
        const QString pdf = directory + QLatin1Char('/') + code + QStringLiteral(".pdf");
        checkPdf(pdf, code, QStringLiteral("tarn_export_emulator_manual.png"));
        if (!print)
            QSKIP(qPrintable(_printServerError));
        QVERIFY2(_printServer->waitUntilIdle(), qPrintable(_printServer->errorString()));
        QCOMPARE(_printServer->completedJobCount(), printedBefore + 1);
        QCOMPARE(PopplerTools::text(_printServer->printedFile()), PopplerTools::text(pdf));
        checkPdf(_printServer->printedFile(), code, QStringLiteral("tarn_export_emulator_printed.png"));
    }

    // The model goes with the connection while an export of its products runs: the
    // export works on what it took and writes every report.
    void connectionEndsWhileExporting()
    {
        const Tarn::ProductId id = finishWatchedRoll();
        QVERIFY(id != Tarn::invalidProductId);
        const QString directory = _folder.path() + QStringLiteral("/ending");
        QVERIFY(QDir().mkpath(directory));
        const QList<TarnProductIterator> products(20, model()->product(id));
        const QStringList expected = expectedRows(model(), id, allClasses());
        QSignalSpy state(app(), &TarnApplication::exportStateChanged);
        app()->exportProducts(products,
                              QVariantMap{{"directory", directory}, {"saveCSV", true}, {"classes", variants(allClasses())}});
        app()->disconnectFromServer();
        QVERIFY(!connection()->model());
        QTRY_VERIFY_WITH_TIMEOUT(state.count() == 2, 60000);
        const QStringList files = QDir(directory).entryList(QDir::Files);
        QCOMPARE(files.size(), 20);
        for (const QString& file : files)
            QCOMPARE(lines(directory + QLatin1Char('/') + file).mid(7), expected);
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.simulator = true;
    setup.arguments = {"class://TarnPlasticDemoEngine"};
    return guiTestMain<TstTarnExportEmulator>(argc, argv, setup);
}

#include "tst_tarnexportemulator.moc"
