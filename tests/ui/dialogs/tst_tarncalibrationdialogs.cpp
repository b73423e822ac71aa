// The calibration dialogs: units (millimetres out, inches shown with imperial units),
// the equal-to-width offers, the marker-distance arithmetic and its refusal of markers
// that are not apart, the choice buttons and the speed dialog's OK rule.
#include "core/tarnunits.h"
#include "tests/support/gui/guiscreenshot.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"
#include "ui/dialogs/tarndoublevaluedialog.h"
#include "ui/dialogs/tarnpixellengthdialog.h"
#include "ui/dialogs/tarnpixelwidthdialog.h"
#include "ui/dialogs/tarnresolutionconfigdialog.h"
#include "ui/dialogs/tarnsynchronizationdialog.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Imperial units for one test, metric again afterwards.
class ImperialUnits
{
public:
    // The current default locale is saved before the body replaces it, and the destructor restores
    // exactly that one. An object must be declared before the dialog that depends on it, so that
    // the dialog is built under the imperial locale and destroyed before the locale changes back.
    ImperialUnits() : _previous(QLocale()) { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    ~ImperialUnits() { QLocale::setDefault(_previous); }

private:
    QLocale _previous;
};

// Finds a widget by type and object name, and returns null when there is none. Most callers use
// the result at once, so these names must match those in the dialogs.
template<class T>
T* child(QObject* parent, const char* name)
{
    return parent->findChild<T*>(QLatin1String(name));
}

bool okEnabled(QDialog* dialog)
{
    return child<QPushButton>(dialog, "_pbtnOk")->isEnabled();
}

} // namespace

// The tests build each dialog directly, feed it through its setters or its spin boxes, and read
// the result from the getters and the buttons. The getters speak millimetres in both unit systems
// and only the boxes change to inches. No engine is connected, so no init() is needed.
class TestTarnCalibrationDialogs : public QObject
{
    Q_OBJECT

private slots:
    void doubleValueDialogStartsAtZero()
    {
        TarnDoubleValueDialog dialog(QPoint(), TarnDialog::TopLeft);
        auto* box = child<QDoubleSpinBox>(&dialog, "_pspnValue");
        QCOMPARE(dialog.value(), 0.0);
        // These are the limits before a caller sets its own: 0 to 1000 with one decimal.
        QCOMPARE(box->minimum(), 0.0);
        QCOMPARE(box->maximum(), 1000.0);
        QCOMPARE(box->decimals(), 1);
        dialog.setRange(0.0, 999.0);
        // 1200 lies above the new maximum of 999, so the value is cut down to 999 instead of being
        // refused.
        dialog.setValue(1200.0);
        QCOMPARE(dialog.value(), 999.0);
        dialog.setText(QStringLiteral("Current speed of machine:"));
        dialog.setSuffix(QStringLiteral(" m/min"));
        dialog.setTitle(QStringLiteral("Current speed"));
        // save() returns an empty result when no picture was written, so this checks that the
        // dialog could be captured.
        QVERIFY(!GuiScreenshot::save(&dialog, QStringLiteral("ui-doublevaluedialog")).isEmpty());
    }

    void pixelLengthOffersTheWidthOnlyAboveTheMinimum_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<bool>("offered");
        // Equal is not enough for the offer: the width must be greater than the minimum. At the
        // minimum itself the best-length button already gives the same value.
        QTest::newRow("equal") << 0.5 << 0.5 << false;
        QTest::newRow("above") << 0.5 << 0.4 << true;
        QTest::newRow("below") << 0.3 << 0.4 << false;
    }

    void pixelLengthOffersTheWidthOnlyAboveTheMinimum()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(bool, offered);
        TarnPixelLengthDialog dialog(QPoint(), TarnDialog::TopLeft);
        dialog.setPixelWidth(width);
        // Starts at 1.0, which is neither the width nor the minimum in any row, so each click
        // below has to change the length to pass.
        dialog.setPixelLength(1.0);
        dialog.setMinimum(minimum);
        QPushButton* same = child<QPushButton>(&dialog, "_pbtnSameAsWidth");
        QCOMPARE(same->isEnabled(), offered);
        // The button names the width even when it is disabled.
        QCOMPARE(same->text(), QStringLiteral("Set equal to width (%1)").arg(Tarn::lengthToString(width, -1)));
        if (offered) {
            same->click();
            QCOMPARE(dialog.pixelLength(), width);
        }
        child<QPushButton>(&dialog, "_pbtnBestPixelLength")->click();
        // The best length is the minimum, whether or not the width was offered. In the row "below"
        // that is 0.4 with a width of 0.3.
        QCOMPARE(dialog.pixelLength(), minimum);
    }

    void pixelLengthNeverBelowTheMinimum()
    {
        TarnPixelLengthDialog dialog(QPoint(), TarnDialog::TopLeft);
        // The length is set first and the minimum afterwards, so raising the minimum must lift a
        // value that is already there: 0.2 becomes 0.526.
        dialog.setPixelLength(0.2);
        dialog.setMinimum(0.526);
        QCOMPARE(dialog.pixelLength(), 0.526);
    }

    void pixelLengthInInches()
    {
        ImperialUnits imperial;
        TarnPixelLengthDialog dialog(QPoint(), TarnDialog::TopLeft);
        auto* box = child<QDoubleSpinBox>(&dialog, "_pspnPixelLength");
        // 0.254 mm divided by 25.4 is 0.01 in. The box shows the inches and pixelLength() still
        // returns the millimetres.
        dialog.setPixelLength(0.254);
        QCOMPARE(box->suffix(), QStringLiteral(" in"));
        QCOMPARE(box->decimals(), 4);
        QCOMPARE(box->value(), 0.01);
        QCOMPARE(dialog.pixelLength(), 0.254);
        dialog.setMinimum(0.127);
        // Limits are converted as well: 0.127 mm is 0.005 in. An unconverted minimum would push
        // the box up to 0.127 in.
        QCOMPARE(box->minimum(), 0.005);
    }

    void pixelWidthFromTheMarkerDistance_data()
    {
        QTest::addColumn<bool>("imperial");
        QTest::addColumn<int>("markers");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("pixelWidth");
        // 1000 mm over 2000 pixels gives 0.5 mm for each pixel.
        QTest::newRow("metric") << false << 2000 << 1000.0 << 0.5;
        // 5 in are 127 mm, and 127 mm over 254 pixels is again 0.5 mm. Without the conversion the
        // result would be about 0.02.
        QTest::newRow("inches") << true << 254 << 5.0 << 0.5;
    }

    void pixelWidthFromTheMarkerDistance()
    {
        QFETCH(bool, imperial);
        QFETCH(int, markers);
        QFETCH(double, distance);
        QFETCH(double, pixelWidth);
        // Holds the imperial locale until the end of the test. In a metric row the pointer is
        // empty and the locale stays as it is.
        std::unique_ptr<ImperialUnits> units(imperial ? new ImperialUnits : nullptr);
        TarnPixelWidthDialog dialog(QPoint(), TarnDialog::TopLeft);
        auto* box = child<QDoubleSpinBox>(&dialog, "_pspnWidth");
        dialog.setPixelLengthMinimum(0.1);
        dialog.setPixelWidth(1.0);
        QSignalSpy boxChanges(box, &QDoubleSpinBox::valueChanged);
        // Set from outside: the box shows the distance the width implies, without echo.
        dialog.setMeasurementWidthInPixels(markers);
        // With a width of 1.0 mm, 2000 pixels imply 2000 mm, and 254 pixels imply 254 mm or 10 in.
        QCOMPARE(box->value(), markers * 1.0 / (imperial ? 25.4 : 1.0));
        QCOMPARE(dialog.pixelWidth(), 1.0);
        box->setValue(distance);
        QCOMPARE(dialog.pixelWidth(), pixelWidth);
        // The typed distance must stay as entered. Recomputing it from the new width could change
        // the number under the user's hands.
        QCOMPARE(box->value(), distance);
        QCOMPARE(child<QLabel>(&dialog, "_plblPixelWidth")->text(), Tarn::lengthToString(pixelWidth, -1));
        QVERIFY(okEnabled(&dialog));
    }

    void pixelWidthRefusesMarkersThatAreNotApart_data()
    {
        QTest::addColumn<int>("markers");
        QTest::addColumn<double>("distance");
        // The first two rows fail on the pixel distance, which is zero or negative, and the last
        // on a typed distance of zero. Either way no positive pixel width can be computed.
        QTest::newRow("markers on each other") << 0 << 1000.0;
        QTest::newRow("markers crossed") << -40 << 1000.0;
        QTest::newRow("zero distance typed") << 2000 << 0.0;
    }

    void pixelWidthRefusesMarkersThatAreNotApart()
    {
        QFETCH(int, markers);
        QFETCH(double, distance);
        TarnPixelWidthDialog dialog(QPoint(), TarnDialog::TopLeft);
        dialog.setPixelWidth(0.5);
        dialog.setMeasurementWidthInPixels(markers);
        child<QDoubleSpinBox>(&dialog, "_pspnWidth")->setValue(distance);
        QVERIFY(!okEnabled(&dialog));
        QVERIFY(!child<QPushButton>(&dialog, "_pbtnLengthSame")->isEnabled());
        // The label that normally shows the pixel width carries the reason for the refusal
        // instead.
        QCOMPARE(child<QLabel>(&dialog, "_plblPixelWidth")->text(),
                 QStringLiteral("Place the two markers apart on the image."));
        // Apart again, the calibration can go on.
        dialog.setMeasurementWidthInPixels(1000);
        child<QDoubleSpinBox>(&dialog, "_pspnWidth")->setValue(500.0);
        QVERIFY(okEnabled(&dialog));
        // 500 mm over 1000 pixels is 0.5 mm, so nothing of the refused input remains.
        QCOMPARE(dialog.pixelWidth(), 0.5);
    }

    void lengthSameOnlyAboveTheMinimum()
    {
        TarnPixelWidthDialog dialog(QPoint(), TarnDialog::TopLeft);
        dialog.setPixelLengthMinimum(0.4);
        dialog.setPixelWidth(0.5);
        QPushButton* same = child<QPushButton>(&dialog, "_pbtnLengthSame");
        QVERIFY(same->isEnabled());
        same->setChecked(true);
        QVERIFY(dialog.lengthSame());
        dialog.setPixelWidth(0.4);
        // The width has come down to the minimum of 0.4, so the offer no longer holds. The button
        // keeps its checked state, as the next check shows, so callers must ask lengthSame() and
        // not the button.
        QVERIFY(!dialog.lengthSame());
        QVERIFY(same->isChecked());
    }

    void trackEdgesIsForwarded()
    {
        TarnPixelWidthDialog dialog(QPoint(), TarnDialog::TopLeft);
        QSignalSpy track(&dialog, &TarnPixelWidthDialog::trackEdges);
        child<QPushButton>(&dialog, "_pbtnTrackEdges")->click();
        QCOMPARE(track.count(), 1);
        dialog.setTitle(QStringLiteral("Pixel width"));
        QVERIFY(!GuiScreenshot::save(&dialog, QStringLiteral("ui-pixelwidthdialog")).isEmpty());
    }

    void synchronizationChoices()
    {
        TarnSynchronizationDialog dialog(QPoint(), TarnDialog::TopLeft);
        dialog.setNames({QStringLiteral("Pulse encoder"), QStringLiteral("Constant speed")});
        // -1 means that nothing is chosen. A new list of names starts this way, also when a choice
        // was made in the list before.
        QCOMPARE(dialog.selectedIndex(), -1);
        auto* first = child<QPushButton>(&dialog, "synchronizationButton0");
        auto* second = child<QPushButton>(&dialog, "synchronizationButton1");
        QVERIFY(first && second);
        dialog.selectIndex(1);
        QCOMPARE(dialog.selectedIndex(), 1);
        // The buttons exclude each other: choosing the first releases the second.
        first->click();
        QVERIFY(!second->isChecked());
        QCOMPARE(dialog.selectedIndex(), 0);
        // There is no button 7. The call is ignored and the earlier choice of 0 stays.
        dialog.selectIndex(7);
        QCOMPARE(dialog.selectedIndex(), 0);
        // A second list replaces the first.
        dialog.setNames({QStringLiteral("A")});
        // Counts the buttons by their name prefix. The old ones must be gone as soon as setNames()
        // returns, since children merely waiting for deletion would still be found.
        QCOMPARE(dialog.findChildren<QPushButton*>(QRegularExpression(QStringLiteral("^synchronizationButton"))).size(),
                 1);
        QCOMPARE(dialog.selectedIndex(), -1);
    }

    // OK needs all three: a current speed above zero, a maximum greater than the current speed,
    // and the accepting state. Each of the last three rows breaks one of them.
    void resolutionDialogOkRule_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<bool>("accepting");
        QTest::addColumn<bool>("ok");
        QTest::newRow("current below maximum") << 60.0 << 120.0 << true << true;
        QTest::newRow("standing") << 0.0 << 120.0 << true << false;
        QTest::newRow("maximum equal to current") << 60.0 << 60.0 << true << false;
        QTest::newRow("not accepting") << 60.0 << 120.0 << false << false;
    }

    void resolutionDialogOkRule()
    {
        QFETCH(double, current);
        QFETCH(double, maximum);
        QFETCH(bool, accepting);
        TarnResolutionConfigDialog dialog(QPoint(400, 300));
        child<QDoubleSpinBox>(&dialog, "_pCurrentSpeed")->setValue(current);
        child<QDoubleSpinBox>(&dialog, "_pMaximumSpeed")->setValue(maximum);
        dialog.setAcceptionState(accepting);
        // QTEST fetches the expected value from the column "ok" itself, which is why that column
        // has no QFETCH above.
        QTEST(child<QPushButton>(&dialog, "_pOKButton")->isEnabled(), "ok");
        dialog.show();
        // Bottom edge centred just above the point, whatever size the layout allows.
        dialog.resize(dialog.width() + 20, dialog.height() + 10);
        // The size is read back after the resize because the layout may not grant the one asked
        // for. A dialog of 200 by 100 would stand at (300, 200): centred on x 400, with its bottom
        // at y 300. Resizing after show() also checks that the dialog moves along when its size
        // changes.
        QCOMPARE(dialog.pos(), QPoint(400 - dialog.width() / 2, 300 - dialog.height()));
    }
};

// The test class takes no fixture, but the fixture must still be created first, because the
// dialogs are widgets and need the running application.
int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TestTarnCalibrationDialogs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarncalibrationdialogs.moc"
