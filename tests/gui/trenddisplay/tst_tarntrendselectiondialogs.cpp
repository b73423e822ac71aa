// The trend display's selection dialogs: the choices of each dialog in a metric and an
// imperial locale, the preselection, acceptance by any click (the checked choice too),
// rejection by the close button, and no OK or Cancel button.
#include "gui/trenddisplay/tarntrendtypeselectiondialog.h"
#include "gui/trenddisplay/tarnxaxisselectiondialog.h"
#include "gui/trenddisplay/tarnyaxisselectiondialog.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/gui/localescope.h"
#include "tests/support/gui/modaldialogdriver.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

using Factory = std::function<TarnMeasureSelectionDialog*()>;

// Unknown kinds fall through to the Y axis dialog. The dialog is built only when the returned
// function is called, so a test can switch the locale first. It is created without a parent, and
// the caller owns it.
Factory factory(const QString& kind)
{
    if (kind == QLatin1String("window"))
        return [] { return new TarnTrendTypeSelectionDialog(QPoint(0, 0), TarnDialog::BottomLeft); };
    if (kind == QLatin1String("x"))
        return [] { return new TarnXAxisSelectionDialog(QPoint(0, 0), TarnDialog::BottomLeft); };
    return [] { return new TarnYAxisSelectionDialog(QPoint(0, 0), TarnDialog::BottomLeft); };
}

// Keeps the order of buttons(), so comparing the list checks the order of the choices as well as
// their wording.
QStringList texts(const TarnMeasureSelectionDialog& dialog)
{
    QStringList result;
    for (const QToolButton* button : dialog.buttons())
        result.append(button->text());
    return result;
}

// The second part of each choice is the value that setMeasure() takes and measure() returns.
QList<int> values(const TarnMeasureSelectionDialog& dialog)
{
    QList<int> result;
    for (const auto& choice : dialog.choices())
        result.append(choice.second);
    return result;
}

} // namespace

// Each _data slot feeds the slot of the same name, which runs once per row. Dialogs are built
// afresh in every run, so no checked state carries over from one row to the next.
class TstTarnTrendSelectionDialogs : public QObject
{
    Q_OBJECT

public:
    explicit TstTarnTrendSelectionDialogs(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    // Window and x values are lengths in millimetres, whatever unit the text shows: 50 m is 50000,
    // and 150 ft is 150 * 304.8 = 45720. The imperial choices are round numbers of feet, not
    // converted metres.
    void choicesFollowTheLocale_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("values");
        const QLocale metric(QLocale::English, QLocale::Ireland);
        const QLocale imperial(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("window, metric") << "window" << metric
                                        << QStringList{"Defects /\n50 m", "Defects /\n100 m", "Defects /\n500 m",
                                                       "Defects /\n1,000 m"}
                                        << QList<int>{50000, 100000, 500000, 1000000};
        QTest::newRow("window, imperial") << "window" << imperial
                                          << QStringList{"Defects /\n150 ft", "Defects /\n300 ft",
                                                         "Defects /\n1,500 ft", "Defects /\n3,000 ft"}
                                          << QList<int>{45720, 91440, 457200, 914400};
        // The x texts change to kilometres from 1000 m on, while the window dialog writes the same
        // length as 1,000 m.
        QTest::newRow("x, metric") << "x" << metric << QStringList{"100 m", "500 m", "1 km", "5 km"}
                                   << QList<int>{100000, 500000, 1000000, 5000000};
        QTest::newRow("x, imperial") << "x" << imperial
                                     << QStringList{"300 ft", "1,500 ft", "3,000 ft", "15,000 ft"}
                                     << QList<int>{91440, 457200, 914400, 4572000};
        // Qt 6 calls the United Kingdom imperial; its users measure the web in metres.
        QTest::newRow("x, en_GB") << "x" << QLocale(QLocale::English, QLocale::UnitedKingdom)
                                  << QStringList{"100 m", "500 m", "1 km", "5 km"}
                                  << QList<int>{100000, 500000, 1000000, 5000000};
        // The y values are plain numbers: the imperial locale neither converts them nor puts a
        // group separator into 1000 or 10000.
        QTest::newRow("y, imperial") << "y" << imperial
                                     << QStringList{"10", "20", "50", "100", "200", "500", "1000", "10000"}
                                     << QList<int>{10, 20, 50, 100, 200, 500, 1000, 10000};
    }
    void choicesFollowTheLocale()
    {
        QFETCH(QString, kind);
        QFETCH(QLocale, locale);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, values);
        // Must stand before the dialog is made, because the choices are compared without anything
        // being set on the dialog afterwards.
        LocaleScope scope(locale);
        std::unique_ptr<TarnMeasureSelectionDialog> dialog(factory(kind)());
        // The fetched lists hide the helper functions of the same names, hence the leading colons.
        QCOMPARE(::texts(*dialog), texts);
        QCOMPARE(::values(*dialog), values);
        // Until setMeasure() is called no choice is checked, though every button can be.
        for (const QToolButton* button : dialog->buttons()) {
            QVERIFY(button->isCheckable());
            QVERIFY(!button->isChecked());
        }
    }

    void setMeasureChecksTheFirstChoiceNotSmaller_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("checked");
        const QLocale metric(QLocale::English, QLocale::Ireland);
        const QLocale imperial(QLocale::English, QLocale::UnitedStates);
        // The imperial choices include 91440 and 457200. The first is below 100000, so the next
        // one up is taken, although 91440 is nearer.
        QTest::newRow("x 100000 imperial") << "x" << imperial << 100000 << 457200;
        QTest::newRow("x 100000 metric") << "x" << metric << 100000 << 100000;
        // No choice reaches 20000000, so the last and largest one is checked instead of none.
        QTest::newRow("x above all") << "x" << metric << 20000000 << 5000000;
        QTest::newRow("x above all imperial") << "x" << imperial << 20000000 << 4572000;
        QTest::newRow("y 300") << "y" << metric << 300 << 500;
        // A value below all choices gets the first one, 10.
        QTest::newRow("y 5") << "y" << metric << 5 << 10;
        QTest::newRow("window 100000 imperial") << "window" << imperial << 100000 << 457200;
    }
    void setMeasureChecksTheFirstChoiceNotSmaller()
    {
        QFETCH(QString, kind);
        QFETCH(QLocale, locale);
        QFETCH(int, value);
        QFETCH(int, checked);
        LocaleScope scope(locale);
        std::unique_ptr<TarnMeasureSelectionDialog> dialog(factory(kind)());
        // Checks the first choice beforehand, so that the second call has an earlier mark to move
        // in the rows that expect another choice.
        dialog->setMeasure(dialog->choices().first().second);
        dialog->setMeasure(value);
        QCOMPARE(dialog->measure(), checked);
        int checkedButtons = 0;
        for (const QToolButton* button : dialog->buttons())
            checkedButtons += button->isChecked() ? 1 : 0;
        QCOMPARE(checkedButtons, 1); // the one checked before was unchecked
    }

    // A click is an index into buttons(): 5 is the choice 500 and 1 is 20. The results are those
    // of QDialog, 1 for accepted and 0 for rejected.
    void anyClickAcceptsAndCloseRejects_data()
    {
        QTest::addColumn<int>("click"); // -1: the close button
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("measure");
        QTest::newRow("the checked one") << 5 << 1 << 500;
        QTest::newRow("another") << 1 << 1 << 20;
        // After a rejection the measure is still the 500 set before the dialog opened.
        QTest::newRow("close") << -1 << 0 << 500;
    }
    void anyClickAcceptsAndCloseRejects()
    {
        QFETCH(int, click);
        QFETCH(int, result);
        QFETCH(int, measure);
        TarnYAxisSelectionDialog dialog(QPoint(0, 0), TarnDialog::BottomLeft);
        dialog.setTitle(QStringLiteral("Y axis"));
        dialog.setMeasure(500);
        // Set inside the callback and checked after exec(), since a failing QVERIFY in the lambda
        // would only leave the lambda and not the test.
        bool onlyChoices = true;
        ModalDialogDriver driver;
        // Has to be registered before exec(), which blocks until the dialog is closed. The
        // callback is what closes it, by a click or by reject().
        driver.whenShown([&](QDialog* shown) {
            // The only visible buttons are the choices: no OK, no Cancel.
            for (const QAbstractButton* button : shown->findChildren<QAbstractButton*>()) {
                // Hidden buttons do not count. A visible button that is not a tool button is taken
                // for something other than a choice.
                if (button->isVisible() && !qobject_cast<const QToolButton*>(button))
                    onlyChoices = false;
            }
            if (click >= 0)
                QTest::mouseClick(dialog.buttons().at(click), Qt::LeftButton);
            else
                shown->reject();
        });
        QCOMPARE(dialog.exec(), result);
        // onlyChoices starts as true, so the next check proves something only if the callback has
        // run.
        QVERIFY(driver.handled());
        QVERIFY(onlyChoices);
        QCOMPARE(dialog.measure(), measure);
        // A click on a checked button would normally uncheck it. The row that clicks 500 shows
        // that it stays checked.
        if (click >= 0)
            QVERIFY(dialog.buttons().at(click)->isChecked());
    }

    void screenshot()
    {
        TarnTrendTypeSelectionDialog dialog(QPoint(0, 0), TarnDialog::TopLeft);
        dialog.setTitle(QStringLiteral("Measurement window"));
        dialog.setMeasure(100000);
        // An empty return value counts as a failed save.
        QVERIFY(!GuiScreenshot::save(&dialog, QStringLiteral("trenddisplay-windowdialog")).isEmpty());
    }

private:
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    // Declared before the test object, which keeps a reference to it, and therefore destroyed
    // after it.
    TarnApplicationFixture fixture(argv[0]);
    TstTarnTrendSelectionDialogs test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarntrendselectiondialogs.moc"
