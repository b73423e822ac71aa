// Classifiers edited through the configurations and their editors, applied to the plastic
// film simulator in this process and to the engine server (qualonserver) on loopback:
// the engine reads back what was edited, new class ids miss the preset classes' ids, and
// the defects of the run that follows carry the new class.
#include "core/classification/tarnandtest.h"
#include "core/classification/tarnortest.h"
#include "core/classification/tarnruleclassifier.h"
#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "gui/models/tarnabstractobservationmodel.h"
#include "gui/application/tarnapplication.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "ui/classifier/tarnclassificationruleview.h"
#include "ui/classifier/tarnclassificationrulewidget.h"
#include "ui/classifier/tarnclassinfoview.h"
#include "ui/classifier/tarndefectclassifierconfig.h"
#include "ui/classifier/tarndefectclassifierpage.h"
#include "ui/classifier/tarnproductclassifierconfig.h"
#include "ui/classifier/tarnrangedialog.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

TarnApplication* app()
{
    return TarnApplication::instance();
}

// The engine server with the plastic film simulator on a free loopback port.
class EngineServer
{
public:
    ~EngineServer()
    {
        if (_process.state() != QProcess::NotRunning) {
            _process.kill();
            _process.waitForFinished(10000);
        }
    }
    QString start()
    {
        _process.start(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/qualonserver"),
                       {"--listen", "127.0.0.1:0", "--quiet", "--seconds", "600", "-s",
                        "databaseUri=file://" + _reports.path() + "/", "TarnPlasticDemoEngine"});
        if (!_process.waitForStarted(10000))
            return QString();
        static const QRegularExpression serving(QStringLiteral("Serving the engine at (tcp://127\\.0\\.0\\.1:\\d+)/tarn/"));
        QByteArray output;
        QRegularExpressionMatch match;
        while (!(match = serving.match(QString::fromUtf8(output))).hasMatch()) {
            if (!_process.waitForReadyRead(60000))
                return QString();
            output += _process.readAllStandardOutput();
        }
        return match.captured(1);
    }

private:
    QTemporaryDir _reports;
    QProcess _process;
};

} // namespace

class TstTarnClassifierEngines : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { app()->disconnectFromServer(); }

    void editedClassifiersReachTheEngineAndItsDefects_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::newRow("in-process") << false;
        QTest::newRow("engine server") << true;
    }
    void editedClassifiersReachTheEngineAndItsDefects()
    {
        QFETCH(bool, remote);
        EngineServer server;
        if (remote) {
            const QString address = server.start();
            QVERIFY(!address.isEmpty());
            app()->engineConnection()->setAddress(address);
        } else {
            app()->engineConnection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        }
        QVERIFY(app()->connectToServer());
        QCOMPARE(app()->engineConnection()->isRemote(), remote);

        // The defect classifier: the presets plus one class that every defect falls in,
        // by a diameter rule made in the range editor.
        TarnDefectClassifierConfig defect(TarnApplicationFixture::pageServices());
        QList<TarnClassInfo> classes = defect.classInfos();
        QVERIFY(!classes.isEmpty());
        const int id = defect.generateClassId();
        QVERIFY(id >= 0);
        for (const TarnClassInfo& preset : classes)
            QVERIFY2(preset.classId() != id, "a new class id names a preset class");
        TarnClassInfo any;
        any.setName(QStringLiteral("Any defect"));
        any.setColor(Qt::magenta);
        any.setClassId(id);
        any.setPriority(int(classes.size()));
        classes.append(any);

        auto* diameter = new TarnOrTest;
        std::unique_ptr<TarnDialog> editor(
            defect.createEditor(Tarn::DefectDiameterRole, diameter, nullptr, QPoint(), TarnDialog::Center));
        QVERIFY(qobject_cast<TarnRangeDialog*>(editor.get()));
        editor->accept();
        QCOMPARE(diameter->testCount(), 1);
        auto* test = new TarnAndTest;
        test->addTest(diameter);
        const QList<TarnClassificationRule> rules{TarnClassificationRule(test, any.priority())};

        QVERIFY(defect.save(rules, classes));
        QVERIFY(!defect.hasChanged());
        const TarnRuleClassifier written =
            app()->engineConnection()->engine()->property("defectRuleClassifier").value<TarnRuleClassifier>();
        QCOMPARE(written, TarnRuleClassifier(rules, classes));
        QCOMPARE(app()->classCatalogue()->classInfos(QStringLiteral("defect")), classes);

        // The product classifier: one class more, with an id of its own.
        TarnProductClassifierConfig product(TarnApplicationFixture::pageServices());
        QList<TarnClassInfo> productClasses = product.classInfos();
        TarnClassInfo roll;
        roll.setName(QStringLiteral("Checked roll"));
        roll.setClassId(product.generateClassId());
        QVERIFY(roll.classId() > id);
        roll.setPriority(int(productClasses.size()));
        productClasses.append(roll);
        product.setClassInfos(productClasses);
        QVERIFY(product.save());
        const TarnRuleClassifier productWritten =
            app()->engineConnection()->engine()->property("productRuleClassifier").value<TarnRuleClassifier>();
        QCOMPARE(productWritten, TarnRuleClassifier(product.rules(), productClasses));
        // A fresh copy reads what the engine holds now.
        QCOMPARE(TarnProductClassifierConfig(TarnApplicationFixture::pageServices()).classInfos(), productClasses);

        // The defects of the run that follows carry the new class only; those classified
        // before the write may still be on their way.
        QStringList seen;
        bool reached = false;
        bool onlyNew = true;
        // The receiver ends the connection with this test function's locals.
        QObject receiver;
        connect(app()->engineConnection()->model(), &TarnAbstractObservationModel::defectsAdded, &receiver,
                [&](const TarnDefectIterator& it) {
                    const QStringList names = it->data(Tarn::DefectClassNamesRole).value<QStringList>();
                    seen.append(names.join(QLatin1Char('+')));
                    if (names == QStringList{QStringLiteral("Any defect")})
                        reached = true;
                    else if (reached)
                        onlyNew = false;
                });
        QTRY_VERIFY_WITH_TIMEOUT(reached && seen.size() >= 3, 180000);
        QVERIFY2(onlyNew, qPrintable(seen.join(QStringLiteral(", "))));
    }

    void aClassifierBuiltOnThePageChangesTheReportedClasses()
    {
        app()->engineConnection()->setAddress(QStringLiteral("TarnPlasticDemoEngine"));
        QVERIFY(app()->connectToServer());
        TarnDefectClassifierPage page(TarnApplicationFixture::pageServices());
        const int presetClasses = int(page.classesView()->classes().size());
        QVERIFY(presetClasses > 0);
        // A class on the classes view, then a rule of it on the rules view: a new rule
        // takes the first class no rule has, and without measurements matches every defect.
        ModalDialogDriver driver;
        driver.whenShown([](QDialog* shown) {
            shown->findChild<QLineEdit*>(QStringLiteral("_peditName"))->setText(QStringLiteral("Everything"));
            QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("_pbtnOk")), Qt::LeftButton);
        });
        QTest::mouseClick(page.classesView()->findChild<QToolButton*>(QStringLiteral("_pbtnAddNewWidget")),
                          Qt::LeftButton);
        QVERIFY(driver.handled());
        QCOMPARE(page.classesView()->classes().size(), presetClasses + 1);
        QTest::mouseClick(page.findChild<QToolButton*>(QStringLiteral("_pbtnRules")), Qt::LeftButton);
        QTest::mouseClick(page.rulesView()->findChild<QToolButton*>(QStringLiteral("_pbtnAddNewWidget")),
                          Qt::LeftButton);
        QCOMPARE(page.rulesView()->rows().last()->classIndex(), presetClasses);
        auto* apply = page.findChild<QToolButton*>(QStringLiteral("_pbtnApply"));
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!page.hasChanged());
        const TarnRuleClassifier written =
            app()->engineConnection()->engine()->property("defectRuleClassifier").value<TarnRuleClassifier>();
        QCOMPARE(written.classInfos().last().name(), QStringLiteral("Everything"));

        bool reached = false;
        QObject receiver;
        connect(app()->engineConnection()->model(), &TarnAbstractObservationModel::defectsAdded, &receiver,
                [&](const TarnDefectIterator& it) {
                    if (it->data(Tarn::DefectClassNamesRole).value<QStringList>().contains(QStringLiteral("Everything")))
                        reached = true;
                });
        QTRY_VERIFY_WITH_TIMEOUT(reached, 180000);
    }
};

int main(int argc, char** argv)
{
    TarnApplicationFixture::Options options;
    options.simulator = true;
    TarnApplicationFixture fixture(argv[0], options);
    TstTarnClassifierEngines test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tarnclassifierengines.moc"
