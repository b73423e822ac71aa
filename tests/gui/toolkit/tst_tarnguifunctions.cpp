// The GUI's shared functions: acknowledgement colours and texts, output texts, defect
// counts over a stretch of a live model fed by the in-process engine, grid spacing and
// ruler levels in both unit systems, the ruler formatter and image saving with the
// operator's message.
#include "core/observation/tarnimageobservation.h"
#include "core/tarn.h"
#include "core/tarnunits.h"
#include "gui/application/tarnapplication.h"
#include "gui/toolkit/tarnguifunctions.h"
#include "gui/models/tarnobservationmodel.h"
#include "tests/support/gui/localescope.h"
#include "tests/support/tarngui/harnessengine.h"
#include "tests/support/tarngui/observationfeed.h"
#include "tests/support/tarngui/tarnapplicationfixture.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Builds an n x 1 matrix, the shape in which output channels are stored: one channel per row.
JivMatrix<int> column(const QList<int>& values)
{
    return JivMatrix<int>(int(values.size()), 1, values);
}

// Both locales speak English, so the texts stay the same and the measurement system alone differs:
// metric for Ireland, US units for the United States.
const QLocale metric(QLocale::English, QLocale::Ireland);
const QLocale imperial(QLocale::English, QLocale::UnitedStates);

} // namespace

class TstTarnGuiFunctions : public QObject
{
    Q_OBJECT

public:
    // The fixture is kept by reference because the tests reach the engine connection through it.
    // It has to outlive this object, which main() ensures by building it first.
    explicit TstTarnGuiFunctions(TarnApplicationFixture& fixture) : _fixture(fixture) {}

private slots:
    void acknowledgementColoursAndTexts_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("not required") << 0 << "Not required";
        QTest::newRow("not acknowledged") << 1 << "Not acknowledged";
        QTest::newRow("acknowledged") << 2 << "Acknowledged";
        // States outside 0 to 2 give an empty text, so the lookup has to check both ends of the
        // range.
        QTest::newRow("beyond") << 3 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void acknowledgementColoursAndTexts()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QCOMPARE(TarnGui::acknowledgementText(static_cast<Tarn::AcknowledgementState>(state)), text);
        QCOMPARE(TarnGui::acknowledgedColor(), QColor(0, 220, 0, 240));
        QCOMPARE(TarnGui::needsAcknowledgementColor(), QColor(220, 0, 0, 240));
        QCOMPARE(TarnGui::highlightColor(), QColor(255, 200, 200, 240));
    }

    void outputTexts_data()
    {
        QTest::addColumn<JivMatrix<int>>("channels");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << JivMatrix<int>() << "No output";
        QTest::newRow("one") << column({4}) << "5";
        QTest::newRow("three") << column({0, 1, 2}) << "1, 2, 3";
        // Row by row the values are {0, 9} and {2, 9}. The first column holds 0 and 2, shown as 1
        // and 3 because channels count from 0 inside and from 1 on screen.
        QTest::newRow("only the first column") << JivMatrix<int>(2, 2, {0, 9, 2, 9}) << "1, 3";
    }
    void outputTexts()
    {
        QFETCH(JivMatrix<int>, channels);
        QFETCH(QString, text);
        QCOMPARE(TarnGui::outputsToString(channels), text);
        TarnClassInfo info;
        info.setOutputChannels(channels);
        QCOMPARE(TarnGui::outputsToString(info), text);
    }

    // The defect's value must be an int matrix; anything else is no output.
    void outputTextOfDefects()
    {
        // The order matters: connect the engine, take the model from that connection, feed the
        // defects through the engine, then ask the model for an iterator. The disconnect at the
        // end lets the next test or row connect afresh.
        HarnessEngine* engine = _fixture.connectHarnessEngine();
        QVERIFY(engine);
        auto* model = qobject_cast<TarnObservationModel*>(_fixture.application().engineConnection()->model());
        QVERIFY(model);
        const QList<JivVariant> values = {JivVariant(column({0, 2})), JivVariant(), JivVariant(2.5)};
        QList<JivVariant> defects;
        for (const JivVariant& value : values) {
            TarnImageObservation defect = ObservationFeed::plainDefect(7, int(defects.size()));
            // The invalid value is not stored at all, so the second defect has no data set here
            // for the role, while the third carries a double: two ways to have no matrix.
            if (value.isValid())
                defect.setData(Tarn::OutputChannelRole, value);
            defects.append(ObservationFeed::variant(defect));
        }
        ObservationFeed::feed(engine, defects, model);
        TarnDefectIterator it = model->firstDefect(7);
        QCOMPARE(TarnGui::outputsToString(it), QStringLiteral("1, 3"));
        QCOMPARE(TarnGui::outputsToString(it + 1), QStringLiteral("No output"));
        QCOMPARE(TarnGui::outputsToString(it + 2), QStringLiteral("No output"));
        _fixture.application().disconnectFromServer();
    }

    // The walk goes back from the newest defect, passes defects beyond the end and stops
    // at the first one below the start, so older defects in the window are not counted.
    void countDefectsWalksBackToTheWindowStart_data()
    {
        QTest::addColumn<QList<double>>("positions");  // oldest first
        QTest::addColumn<QList<int>>("classes");       // -1: no class
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<QList<int>>("expected");      // pairs: class id, count
        // From the newest back: 200 lies beyond 150 and is passed, 120 counts, 90 is below 100 and
        // ends the walk. 130 lies inside the window but is never reached, so class 1 has a count
        // of 1.
        QTest::newRow("stops at 90") << QList<double>{130, 90, 120, 200} << QList<int>{1, 1, 1, 1} << 100.0
                                     << 150.0 << QList<int>{1, 1};
        QTest::newRow("both ends count") << QList<double>{100, 150, 125} << QList<int>{1, 2, 2} << 100.0 << 150.0
                                         << QList<int>{1, 1, 2, 2};
        // A defect without a class is counted under the key -1 rather than left out.
        QTest::newRow("no class") << QList<double>{10, 20} << QList<int>{-1, 3} << 0.0 << 50.0
                                  << QList<int>{-1, 1, 3, 1};
        QTest::newRow("nothing inside") << QList<double>{10, 500} << QList<int>{1, 1} << 100.0 << 150.0
                                        << QList<int>{};
    }
    void countDefectsWalksBackToTheWindowStart()
    {
        QFETCH(QList<double>, positions);
        QFETCH(QList<int>, classes);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(QList<int>, expected);
        HarnessEngine* engine = _fixture.connectHarnessEngine();
        QVERIFY(engine);
        auto* model = qobject_cast<TarnObservationModel*>(_fixture.application().engineConnection()->model());
        QVERIFY(model);
        QList<ObservationFeed::Placed> defects;
        // The position goes into the field read back as mmY(), and a class of -1 becomes an empty
        // class list.
        for (int i = 0; i < positions.size(); ++i)
            defects.append({0.0, positions.at(i), 1.0, 1.0, classes.at(i) >= 0 ? QList<int>{classes.at(i)} : QList<int>{}});
        ObservationFeed::feed(engine, ObservationFeed::placedDefects(42, defects), model);
        const TarnDefectIterator newest = model->lastDefect(42);
        QVERIFY(newest.isValid());
        QHash<int, int> wanted;
        for (int i = 0; i + 1 < expected.size(); i += 2)
            wanted.insert(expected.at(i), expected.at(i + 1));
        QCOMPARE(TarnGui::countDefects(newest, start, end), wanted);
        QVERIFY(newest.isValid());
        QCOMPARE(newest->mmY(), positions.last());  // the caller's iterator did not move
        _fixture.application().disconnectFromServer();
        // This needs no connection: an invalid iterator gives an empty result, however wide the
        // window.
        QVERIFY(TarnGui::countDefects(TarnDefectIterator(), 0, 1e9).isEmpty());
    }

    void gridSpacing_data()
    {
        QTest::addColumn<bool>("imperialUnits");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<double>("spacing");
        // The metric step is the smallest power of ten for which step times scale reaches the
        // minimum. At scale 1 and minimum 50, 10 is too little and 100 fits; at scale 10 and
        // minimum 25, 10 gives 100 while 1 gives just 10.
        QTest::newRow("metric 1/50") << false << 1.0 << 50 << 100.0;
        QTest::newRow("metric 2/50") << false << 2.0 << 50 << 100.0;
        QTest::newRow("metric exact power") << false << 1.0 << 100 << 100.0;
        QTest::newRow("metric 10/25") << false << 10.0 << 25 << 10.0;
        QTest::newRow("metric 1000/25") << false << 1000.0 << 25 << 0.1;
        // Imperial steps are customary lengths in millimetres, not powers of ten: 152.4 is six
        // inches.
        QTest::newRow("imperial 1/50") << true << 1.0 << 50 << 152.4;
        QTest::newRow("imperial first step") << true << 1000.0 << 25 << 0.0254;
        // Here the product must exceed the minimum: 0.127 would give exactly 127 and is passed
        // over for 0.254. In metric an exact match is enough, as 100 x 1 = 100 above shows.
        QTest::newRow("imperial not above") << true << 1000.0 << 127 << 0.254;
        // Even 160934400 mm gives about 0.16 at this scale, far below 50. The steps end there, so
        // the largest is used although it misses the minimum.
        QTest::newRow("imperial beyond 100 mi") << true << 1e-9 << 50 << 160934400.0;
        // A collapsed view: the coarsest step rather than infinity turned into an int.
        QTest::newRow("metric scale 0") << false << 0.0 << 25 << 1e308;
        QTest::newRow("metric scale negative") << false << -2.0 << 25 << 1e308;
        QTest::newRow("metric scale NaN") << false << qQNaN() << 25 << 1e308;
        QTest::newRow("metric scale infinite") << false << qInf() << 25 << 1e-307;
        QTest::newRow("metric minimum 0") << false << 1.0 << 0 << 1.0;
        QTest::newRow("imperial scale 0") << true << 0.0 << 25 << 160934400.0;
    }
    void gridSpacing()
    {
        QFETCH(bool, imperialUnits);
        QFETCH(double, scale);
        QFETCH(int, minimum);
        QFETCH(double, spacing);
        LocaleScope locale(imperialUnits ? imperial : metric);
        const double step = TarnGui::gridSpacing(scale, minimum);
        // Checked before the comparison so that a step of zero, infinity or NaN is reported with
        // its value. A grid drawn with a zero step would never advance.
        QVERIFY2(std::isfinite(step) && step > 0.0, qPrintable(QString::number(step)));
        QVERIFY(qFuzzyCompare(step, spacing));
    }

    void rulerLevels()
    {
        {
            LocaleScope locale(metric);
            // Names and scales are parallel lists, so entry i of one belongs to entry i of the
            // other and the sizes must agree. Scales are in millimetres: index 6 is mm with 1, and
            // index 19 is ten kilometres with 10000000.
            const QStringList names = TarnGui::defaultMeasureBarNames();
            const QList<QVariant> scales = TarnGui::defaultMeasureBarScales();
            QCOMPARE(names.size(), 21);
            QCOMPARE(scales.size(), 21);
            QCOMPARE(names.at(6), QStringLiteral("mm"));
            QCOMPARE(scales.at(6).toDouble(), 1.0);
            QCOMPARE(names.at(18), QStringLiteral("km"));
            QCOMPARE(scales.at(19).toDouble(), 10000000.0);
        }
        {
            // The United Kingdom gets the 21 metric levels, although QLocale reports an imperial
            // system of its own for it; the US locale below gets the other list.
            LocaleScope locale(QLocale(QLocale::English, QLocale::UnitedKingdom));
            QCOMPARE(TarnGui::defaultMeasureBarNames().size(), 21);
        }
        LocaleScope locale(imperial);
        const QStringList names = TarnGui::defaultMeasureBarNames();
        const QList<QVariant> scales = TarnGui::defaultMeasureBarScales();
        QCOMPARE(names.size(), 20);
        QCOMPARE(scales.size(), 20);
        QCOMPARE(names.first(), QStringLiteral("thou"));
        QCOMPARE(names.at(15), QStringLiteral("mi"));
        QVERIFY(qFuzzyCompare(scales.at(15).toDouble(), 1609344.0));
        for (int i = 1; i < scales.size(); ++i)
            QVERIFY(scales.at(i - 1).toDouble() < scales.at(i).toDouble());
    }

    void rulerFormatter_data()
    {
        QTest::addColumn<bool>("imperialUnits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("zero");
        // Metric decimals follow the length, which is value times scale: 50 takes 0, 150 takes 1,
        // 2500 takes 2, and 2000000 passes -1 on to lengthToString().
        QTest::newRow("short") << false << 50.0 << 1.0 << 50.0 << 0 << false;
        QTest::newRow("below a metre") << false << 150.0 << 1.0 << 150.0 << 1 << false;
        QTest::newRow("metres") << false << 2500.0 << 1.0 << 2500.0 << 2 << false;
        QTest::newRow("kilometres") << false << 2000000.0 << 1.0 << 2000000.0 << -1 << false;
        QTest::newRow("scaled") << false << 5.0 << 300.0 << 1500.0 << 2 << false;
        QTest::newRow("negative") << false << -5000.0 << 1.0 << -5000.0 << 0 << false;
        // 0.00005 x 1e9 would be 50000, yet the text is 0: the value is judged before it is
        // scaled, so a rounding residue at the origin does not become a long number.
        QTest::newRow("zero at any scale") << false << 0.00005 << 1e9 << 0.0 << 0 << true;
        QTest::newRow("imperial") << true << 150.0 << 1.0 << 150.0 << -1 << false;
    }
    void rulerFormatter()
    {
        QFETCH(bool, imperialUnits);
        QFETCH(double, value);
        QFETCH(double, scale);
        QFETCH(double, length);
        QFETCH(int, decimals);
        QFETCH(bool, zero);
        LocaleScope locale(imperialUnits ? imperial : metric);
        JivMeasureBar::NumberFormatter* formatter = TarnGui::defaultMeasureBarFormatter();
        // Both calls give the same object, so callers share it and must not delete it.
        QCOMPARE(formatter, TarnGui::defaultMeasureBarFormatter());
        const QString expected = zero ? QStringLiteral("0") : Tarn::lengthToString(length, decimals);
        QCOMPARE(formatter->formatNumber(value, scale, QStringLiteral("unused")), expected);
    }

    void measurementText_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("repetitions, half up") << int(Tarn::RepetitionCountRole) << 2.5 << "3";
        // Halves round upwards: floor(2.5 + 0.5) = 3 and floor(-2.5 + 0.5) = -2, where rounding
        // away from zero would give -3.
        QTest::newRow("repetitions, negative half up") << int(Tarn::RepetitionCountRole) << -2.5 << "-2";
        QTest::newRow("contrast") << int(Tarn::DefectContrastRole) << 12.34 << "12.3 %";
        QTest::newRow("aspect ratio") << int(Tarn::AspectRatioRole) << 1.005 << QLocale().toString(1.005, 'f', 2);
        QTest::newRow("area") << int(Tarn::DefectAreaRole) << 250.0 << Tarn::areaToString(250.0);
        QTest::newRow("length") << int(Tarn::DefectWidthRole) << 1234.5 << Tarn::lengthToString(1234.5, -1);
        QTest::newRow("any other role") << 1500 << 2.0 << Tarn::lengthToString(2.0, -1);
    }
    void measurementText()
    {
        QFETCH(int, role);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(TarnGui::measurementToString(role, value), text);
    }

    void contrastIgnoresTheLocale()
    {
        const QLocale before;
        // The default locale is process-wide, so it is put back at the end. Under German the
        // contrast keeps its decimal point while the aspect ratio takes a comma.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(TarnGui::measurementToString(Tarn::DefectContrastRole, 12.34), QStringLiteral("12.3 %"));
        QCOMPARE(TarnGui::measurementToString(Tarn::AspectRatioRole, 1.5), QStringLiteral("1,50"));
        QLocale::setDefault(before);
    }

    void ageText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -5 << "just now";
        QTest::newRow("59") << 59 << "just now";
        QTest::newRow("60") << 60 << "1 min ago";
        // Units are whole and rounded down: 3599 / 60 = 59 minutes and 86399 / 3600 = 23 hours.
        // The next unit starts exactly at 3600 and 86400, and a year is still given in days.
        QTest::newRow("3599") << 3599 << "59 min ago";
        QTest::newRow("3600") << 3600 << "1 h ago";
        QTest::newRow("86399") << 86399 << "23 h ago";
        QTest::newRow("86400") << 86400 << "1 d ago";
        QTest::newRow("a year") << 365 * 86400 << "365 d ago";
    }
    void ageText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(TarnGui::timeName(seconds), text);
    }

    void theFolderOfSavedPictures()
    {
        QCOMPARE(TarnGui::imageSaveDirectory(), QDir::toNativeSeparators(QDir::homePath()) + "/qualon/defects");
    }

    void savingImagesTellsTheOperator()
    {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        // On Unix QDir::homePath() reads HOME, so the pictures go into the temporary folder and
        // vanish with it. The old value is put back at the end because the variable belongs to the
        // whole process.
        qputenv("HOME", QFile::encodeName(home.path()));

        // A null image gives an empty string, neither success nor failure, so there is no message
        // to show.
        QCOMPARE(TarnGui::saveImage(QImage(), QStringLiteral("single/none.png")), QString());

        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString saved = TarnGui::saveImage(image, QStringLiteral("single/a.png"));
        const QString path = home.path() + QStringLiteral("/qualon/defects/single/a.png");
        // The temporary home starts empty, so saveImage() must have made the folders down to
        // single itself.
        QCOMPARE(QImage(path).size(), QSize(8, 4));
        QCOMPARE(saved, QStringLiteral("Image %1 saved succesfully.").arg(path));

        // Named by the time given (the engine's clock), not the local one.
        const QDateTime engineTime(QDate(2031, 5, 6), QTime(7, 8, 9));
        const QString web = TarnGui::saveWebImage(image, engineTime);
        const QString webPath = home.path() + QStringLiteral("/qualon/defects/webs/2031-05-06-07-08-09.png");
        QCOMPARE(web, QStringLiteral("Image %1 saved succesfully.").arg(webPath));
        QCOMPARE(QImage(webPath).size(), QSize(8, 4));
        QCOMPARE(TarnGui::saveWebImage(QImage(), engineTime), QString());

        // A folder that cannot be made: the failure is reported, not hidden.
        QFile blocker(home.path() + QStringLiteral("/qualon/defects/blocked"));
        // A plain file now has the name the folder would need. Opening it works because the saves
        // above have already created the defects folder, so this step has to come after them.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString failed = home.path() + QStringLiteral("/qualon/defects/blocked/b.png");
        QCOMPARE(TarnGui::saveImage(image, QStringLiteral("blocked/b.png")),
                 QStringLiteral("Couldn't save the image %1.").arg(failed));
        qputenv("HOME", savedHome);
    }

private:
    TarnApplicationFixture& _fixture;
};

int main(int argc, char** argv)
{
    TarnApplicationFixture fixture(argv[0]);
    TstTarnGuiFunctions test(fixture);
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tarnguifunctions.moc"
