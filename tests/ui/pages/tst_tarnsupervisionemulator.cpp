// The supervision tables on the plastic film simulator in this process, its report files
// in a temporary folder: the product and defect tables fill live, a product code edited in
// the supervision page's product table reaches the engine and the engine's stored
// product, and an export started from the save-products dialog writes its report files.
#include "ui/widgets/tarndefectinfotablewidget.h"
#include "ui/pages/tarndisplaydefectspage.h"
#include "ui/widgets/tarnproducttablewidget.h"
#include "ui/widgets/tarntableeditwidget.h"
#include "ui/widgets/tarntablelineedit.h"
#include "ui/widgets/tarntableview.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnimagecontrolframe.h"
#include "core/tarnproductid.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "gui/application/tarnclientsettings.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

TarnApplication* app()
{
    return TarnApplication::instance();
}

} // namespace

class TstTarnSupervisionEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(_reports.isValid() && _exports.isValid());
        app()->engineConnection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        QVERIFY(app()->connectToServer());
        // The report files: the engine's text writer in a folder of this test.
        QVERIFY(app()->engineConnection()->engine()->setProperty("databaseUri",
                                                                QStringLiteral("file://%1/").arg(_reports.path())));
    }
    void cleanupTestCase() { app()->disconnectFromServer(); }

    void tablesFillLive()
    {
        TarnAbstractObservationModel* model = app()->engineConnection()->model();
        QVERIFY(model);
        TarnProductTableWidget products;
        products.setObservationModel(model);
        products.resize(700, 250);
        products.show();
        QTRY_VERIFY_WITH_TIMEOUT(products.rowCount() >= 1, 60000);
        TarnDefectInfoTableWidget defects;
        defects.setObservationModel(model);
        QObject::connect(model, &TarnAbstractObservationModel::defectsAdded, &defects,
                         &TarnDefectInfoTableWidget::addDefects);
        defects.setProduct(model->lastProduct(), true);
        defects.resize(800, 300);
        defects.show();
        // Side edges share the model's 100 places a second with the defects: on a loaded
        // machine the first defect may take its time.
        QTRY_VERIFY_WITH_TIMEOUT(defects.rowCount() >= 3, 120000);
        for (int row = 0; row < defects.rowCount(); ++row)
            QCOMPARE(defects.defect(row)->productId(), model->lastProduct()->productId());
        GuiScreenshot::save(&defects, QStringLiteral("tarnsupervision-emulator-defects"));
        // The running product's row counts its defects as they come (refreshed every second).
        const auto runningCount = [&] {
            const int last = products.rowCount() - 1;
            return products.tableView()->model()->index(last, TarnProductTableWidget::DefectCountColumn).data().toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(runningCount() >= 3, 30000);
        GuiScreenshot::save(&products, QStringLiteral("tarnsupervision-emulator-products"));
    }

    void editedCodeReachesTheEngineAndTheStoredProduct()
    {
        TarnAbstractObservationModel* model = app()->engineConnection()->model();
        // The supervision page on its product table: it hands the codes to the engine.
        TarnClientSettings().setValue(QStringLiteral("displayDefectsPage"), 0);
        TarnDisplayDefectsPage page(TarnApplicationFixture::pageServices());
        auto* products = page.findChild<TarnProductTableWidget*>(QStringLiteral("_pProductList"));
        QVERIFY(products);
        TarnProductTableWidget& table = *products;
        page.resize(1000, 400);
        page.show();
        QTRY_VERIFY_WITH_TIMEOUT(table.rowCount() >= 1, 60000);
        const int row = table.rowCount() - 1;
        const Tarn::ProductId id = table.product(row)->productId();
        emit table.tableView()->clicked(table.tableModel()->index(row, TarnProductTableWidget::ProductCodeColumn));
        QVERIFY(table.editor());
        auto* edit = table.editor()->findChild<TarnTableLineEdit*>(QStringLiteral("_pEdit"));
        QTest::keyClicks(edit, QStringLiteral("ROLL-0042"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(model->product(id)->productCode(), QStringLiteral("ROLL-0042"));
        GuiScreenshot::save(&page, QStringLiteral("tarnsupervision-emulator-page"));
        // The engine's writer keeps the code in the product's code file at once.
        QFile code(QStringLiteral("%1/%2_code.txt").arg(_reports.path(), Tarn::toString(id)));
        QTRY_VERIFY_WITH_TIMEOUT(code.exists(), 10000);
        QVERIFY(code.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(code.readAll()), QStringLiteral("ROLL-0042"));
        // The running product's classifier takes it too: the engine's next summaries carry it.
        QTRY_COMPARE_WITH_TIMEOUT(model->product(id)->productCode(), QStringLiteral("ROLL-0042"), 5000);
    }

    void exportFromTheDialogWritesItsFiles()
    {
        TarnAbstractObservationModel* model = app()->engineConnection()->model();
        // A finished roll to export: the operator's roll change.
        QSignalSpy finished(model, &TarnAbstractObservationModel::productFinished);
        QVERIFY(QMetaObject::invokeMethod(app()->engineConnection()->engine(), "changeRoll"));
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 60000);
        TarnClientSettings settings;
        settings.setValue(QStringLiteral("exportSettings"),
                          QVariantList{QVariantMap{{"name", "Roll"}, {"exportId", 1}, {"directory", _exports.path()},
                                                   {"saveCSV", true}, {"savePDF", true}, {"print", false},
                                                   {"flipX", false}, {"flipY", false}, {"exportType", 0},
                                                   {"classes", QVariantList{0, 1, 2, 3, -1}}}});
        settings.setValue(QStringLiteral("exportSettingsView"), 0);
        settings.sync();
        TarnProductTableWidget table;
        table.setObservationModel(model);
        int finishedRow = -1;
        for (int row = 0; row < table.rowCount(); ++row)
            if (table.product(row)->isFinished())
                finishedRow = row;
        QVERIFY(finishedRow >= 0);
        table.tableView()->selectRow(finishedRow);
        QObject::connect(&table, &TarnProductTableWidget::exportRequested, app(), &TarnApplication::exportProducts);
        QSignalSpy exportState(app(), &TarnApplication::exportStateChanged);
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("_pbtnOk"))->click(); });
        QVERIFY(QMetaObject::invokeMethod(table.findChild<TarnImageControlFrame*>(), "saveSettingsClicked"));
        QVERIFY(driver.handled());
        QTRY_VERIFY_WITH_TIMEOUT(!exportState.isEmpty() && !exportState.last().at(0).toBool(), 60000);
        const QStringList written = QDir(_exports.path()).entryList(QDir::Files);
        QCOMPARE(written.filter(QStringLiteral(".csv")).size(), 1);
        QCOMPARE(written.filter(QStringLiteral(".pdf")).size(), 1);
        QFile csv(_exports.filePath(written.filter(QStringLiteral(".csv")).first()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QVERIFY(csv.size() > 0);
    }

private:
    QTemporaryDir _reports;
    QTemporaryDir _exports;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.simulator = true;
    TarnApplicationFixture fixture(argv[0], options);
    TstTarnSupervisionEmulator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnsupervisionemulator.moc"
