// The outputs page and the export settings page on the plastic film simulator running in
// this process: an output named and set to stay on until acknowledged on the page switches
// in the engine when a defect of the class that names it passes, and a setting added as
// automatic on the export settings page is what the client's export thread writes for
// the next finished roll.
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnoutputinfo.h"
#include "core/tarn.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/toolkit/tarnnameselector.h"
#include "gui/toolkit/tarnpushbutton.h"
#include "tests/gui/guitestmain.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "ui/classifier/tarndefectclassifierconfig.h"
#include "ui/pages/tarndefineoutputspage.h"
#include "ui/widgets/tarnexportinforowwidget.h"
#include "ui/dialogs/tarnexportsettingsdialog.h"
#include "ui/pages/tarnexportsettingspage.h"
#include "ui/widgets/tarnexportsettingswidget.h"
#include "ui/widgets/tarnoutputinforowwidget.h"
#include "ui/dialogs/tarnselectiondialog.h"
#include "gui/application/tarnclientsettings.h"

#include <QDir>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <memory>

namespace {

void click(QWidget* widget, const char* name)
{
    auto* target = widget->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(target, name);
    QTest::mouseClick(target, Qt::LeftButton);
}

JivMatrix<int> channels(const QList<int>& list)
{
    JivMatrix<int> matrix(int(list.size()), 1);
    for (int r = 0; r < int(list.size()); ++r)
        matrix(r, 0) = list.at(r);
    return matrix;
}

} // namespace

class TstTarnOutputsEngine : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        connection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        QVERIFY(app()->connectToServer());
    }
    void cleanup()
    {
        app()->setExportSettings({});
        QTRY_VERIFY_WITH_TIMEOUT(!app()->isExportRunning(), 60000);
        app()->disconnectFromServer();
    }

    void configuredOutputSwitchesForItsClass()
    {
        // The preset classes switch nothing; one more class takes every defect and names
        // the third output, which no preset class uses.
        TarnDefectClassifierConfig defect(TarnApplicationFixture::pageServices());
        QList<TarnClassInfo> classes = defect.classInfos();
        for (TarnClassInfo& preset : classes)
            preset.setOutputChannels(channels({-1}));
        TarnClassInfo any;
        any.setName(QStringLiteral("Any defect"));
        any.setClassId(defect.generateClassId());
        QVERIFY(any.classId() >= 0);
        any.setPriority(int(classes.size()));
        any.setOutputChannels(channels({2}));
        classes.append(any);
        auto* diameter = new TarnOrTest;
        std::unique_ptr<TarnDialog> editor(
            defect.createEditor(Tarn::DefectDiameterRole, diameter, nullptr, QPoint(), TarnDialog::Center));
        QVERIFY(editor);
        editor->accept();
        auto* test = new TarnAndTest;
        test->addTest(diameter);
        QVERIFY(defect.save({TarnClassificationRule(test, any.priority())}, classes));

        TarnDefineOutputsPage page(TarnApplicationFixture::pageServices());
        QCOMPARE(page.rows().size(), 6);
        TarnOutputInfoRowWidget* row = page.rows().at(2);
        QCOMPARE(row->findChild<TarnPushButton*>(QStringLiteral("_pbtnClasses"))->title(), QStringLiteral("Any defect"));
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* dialog) {
            qobject_cast<TarnNameSelector*>(dialog)->setName(QStringLiteral("Marker"));
            click(dialog, "_pbtnOk");
        });
        click(row, "_pbtnName");
        driver.whenShown([](QDialog* dialog) {
            QTest::mouseClick(qobject_cast<TarnSelectionDialog*>(dialog)->buttons().at(5), Qt::LeftButton);
        });
        click(row, "_pbtnDuration");
        QVERIFY(driver.handled());
        click(&page, "_pbtnApply");
        QVERIFY(!page.hasChanged());

        // The engine took the list: the edited output and the others as they were.
        const QVariantList outputs = connection()->engine()->property("digitalOutputs").toList();
        QCOMPARE(outputs.size(), 6);
        QCOMPARE(outputs.at(2).value<TarnOutputInfo>().name(), QStringLiteral("Marker"));
        QCOMPARE(outputs.at(2).value<TarnOutputInfo>().duration(), 0);
        QCOMPARE(outputs.at(0).value<TarnOutputInfo>().name(), QStringLiteral("Red light"));
        QCOMPARE(outputs.at(1).value<TarnOutputInfo>().duration(), 1000);

        // A defect of the class passes: the output goes on and stays on (state 3: on,
        // waiting for the acknowledgement) until the operator acknowledges it.
        QTRY_VERIFY_WITH_TIMEOUT(app()->outputAcknowledgement()->states().value(2) == 3, 120000);
        QVERIFY(app()->outputAcknowledgement()->needsAcknowledgement());
    }

    void automaticSettingOfThePageExportsFinishedRolls()
    {
        QTemporaryDir folder;
        auto* model = connection()->model();
        QVERIFY(model);
        QSignalSpy started(model, &TarnAbstractObservationModel::productStarted);
        QSignalSpy finished(model, &TarnAbstractObservationModel::productFinished);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() >= 1, 60000);

        // Composed in the add dialog as an operator does: CSV into the folder, automatic,
        // every class.
        TarnExportSettingsPage page(TarnApplicationFixture::pageServices());
        ModalDialogDriver driver;
        ModalDialogDriver folderDriver;
        driver.whenShown([&](QDialog* dialog) {
            auto* add = qobject_cast<TarnExportSettingsDialog*>(dialog);
            QVERIFY(add);
            click(dialog, "_pSaveCSV");
            click(dialog, "_pbtnAutomatic");
            for (TarnPushButton* button : add->editor()->classButtons())
                if (!button->checked())
                    QTest::mouseClick(button, Qt::LeftButton);
            folderDriver.whenShown(
                [&](QDialog* files) { QVERIFY(ModalDialogDriver::chooseFolder(files, folder.path())); });
            click(dialog, "_pDirEdit");
            QVERIFY(folderDriver.handled());
            QVERIFY(dialog->findChild<QWidget*>(QStringLiteral("_pbtnOk"))->isEnabled());
            click(dialog, "_pbtnOk");
        });
        click(&page, "_pbtnAddNewWidget");
        QVERIFY(driver.handled());
        QCOMPARE(page.rows().size(), 1);
        click(&page, "_pbtnApply");
        QCOMPARE(page.rows().first()->exportInfo().directory(), folder.path());

        // The roll under way ends: the export thread writes its report under the setting.
        QSignalSpy state(app(), &TarnApplication::exportStateChanged);
        QMetaObject::invokeMethod(connection()->engine(), "changeRoll", Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(folder.path()).entryList({"*.csv"}, QDir::Files).isEmpty(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!app()->isExportRunning(), 60000);
        QVERIFY(state.count() >= 1);
        // CSV only: no PDF was asked for.
        QVERIFY(QDir(folder.path()).entryList({"*.pdf"}, QDir::Files).isEmpty());
    }
};

int main(int argc, char** argv)
{
    GuiTestSetup setup;
    setup.simulator = true;
    return guiTestMain<TstTarnOutputsEngine>(argc, argv, setup);
}

#include "tst_tarnoutputsengine.moc"
