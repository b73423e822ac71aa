// The shared vocabulary: the names and units that stores and views depend on, the
// meta-object that converts enum properties, and the load-time meta type.

#include "core/tarn.h"

#include <QMetaEnum>
#include <QMetaType>
#include <QTest>

#include <cstring>

// The tables spell types and roles as plain numbers. Renumbering an enumerator therefore fails
// here, even though code that uses the names would still compile.
class TestTarnVocabulary : public QObject
{
    Q_OBJECT

private slots:
    void typeNames_data();
    void typeNames();
    void roleNames_data();
    void roleNames();
    void unitNames_data();
    void unitNames();
    void everyTableRoleHasAName();
    void translatedNames();
    void metaObjectEnumerations();
    void familyTests_data();
    void familyTests();
    void productIdMetaType();
};

void TestTarnVocabulary::typeNames_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("base") << 0x19117600u << "TarnObservation";
    QTest::newRow("length") << 0x19117640u << "TarnLengthObservation";
    QTest::newRow("product") << 0x19117680u << "TarnProductObservation";
    QTest::newRow("location") << 0x19117648u << "TarnLocationObservation";
    QTest::newRow("side edge") << 0x19117650u << "TarnSideEdgeObservation";
    QTest::newRow("end edge") << 0x19117658u << "TarnEndEdgeObservation";
    QTest::newRow("image") << 0x19117649u << "TarnImageObservation";
    QTest::newRow("zero") << 0u << "Unknown";
    // Names belong to exact ids. A number that merely lies near the base is "Unknown", the same
    // text as for zero, and never a null pointer.
    QTest::newRow("base plus one") << 0x19117601u << "Unknown";
}

void TestTarnVocabulary::typeNames()
{
    QFETCH(uint, type);
    QFETCH(QString, name);
    QCOMPARE(QString::fromLatin1(Tarn::typeName(type)), name);
}

void TestTarnVocabulary::roleNames_data()
{
    QTest::addColumn<int>("role");
    // A null name here means that the function returns a null pointer, which callers have to test
    // before they make a string of it.
    QTest::addColumn<QString>("name"); // null: no name
    QTest::newRow("classification") << 0 << "classification";
    QTest::newRow("lane index") << 5 << "lane index";
    QTest::newRow("shade") << 1000 << "defect shade";
    QTest::newRow("lane right edge") << 1012 << "distance to lane right edge";
    QTest::newRow("product left edge") << 1009 << "distance to product left edge";
    QTest::newRow("defect count") << 2005 << "total defect count";
    QTest::newRow("right margin") << 2010 << "right safety margin";
    // Role 6 is the first number after the core roles, as 2011 is after the product roles. Both
    // rows would catch a lookup that reads one entry too far.
    QTest::newRow("after core roles") << 6 << QString();
    // 1500 lies in the gap between the measures, which end at 1012, and the product roles, which
    // begin at 2000.
    QTest::newRow("custom measure") << 1500 << QString();
    QTest::newRow("user role") << 50000 << QString();
    QTest::newRow("negative") << -1 << QString();
    QTest::newRow("after products") << 2011 << QString();
}

void TestTarnVocabulary::roleNames()
{
    QFETCH(int, role);
    QFETCH(QString, name);
    const char* text = Tarn::observationRoleName(role);
    // The pointer itself is tested, because QString::fromLatin1() turns a null pointer into a null
    // string, and that would compare equal to an empty name.
    if (name.isNull())
        QVERIFY(!text);
    else
        QCOMPARE(QString::fromLatin1(text), name);
}

void TestTarnVocabulary::unitNames_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QByteArray>("unit");
    // This role has no unit of measure; its text is the list of class names instead, so a caller
    // can't simply print it after a number.
    QTest::newRow("shade list") << 1000 << QByteArray("[\"dark\",\"light\",\"mixed\"]");
    QTest::newRow("contrast") << 1001 << QByteArray("%");
    QTest::newRow("area") << 1003 << QByteArray("mm2");
    QTest::newRow("width") << 1004 << QByteArray("mm");
    QTest::newRow("repetition count") << 1006 << QByteArray("");
    QTest::newRow("aspect ratio") << 1008 << QByteArray("");
    QTest::newRow("defect count") << 2005 << QByteArray("");
    QTest::newRow("density") << 2006 << QByteArray("");
    QTest::newRow("left margin") << 2009 << QByteArray("mm");
    QTest::newRow("classification") << 0 << QByteArray("");
    // An unknown role gives an empty unit, whereas observationRoleName() gives a null pointer for
    // one.
    QTest::newRow("outside the table") << 777 << QByteArray("");
}

void TestTarnVocabulary::unitNames()
{
    QFETCH(int, role);
    QFETCH(QByteArray, unit);
    const char* text = Tarn::observationUnitName(role);
    QVERIFY(text); // an empty text, never a null pointer
    QCOMPARE(QByteArray(text), unit);
    // The list has 24 characters: 20 for the three quoted words, two commas and two brackets.
    if (role == 1000)
        QCOMPARE(int(std::strlen(text)), 24);
}

void TestTarnVocabulary::everyTableRoleHasAName()
{
    // The message carries the role number, since otherwise a failure inside the loop wouldn't tell
    // which role has no name.
    for (int role : {0, 1, 2, 3, 4, 5}) QVERIFY2(Tarn::observationRoleName(role), qPrintable(QString::number(role)));
    for (int role = 1000; role <= 1012; ++role) QVERIFY2(Tarn::observationRoleName(role), qPrintable(QString::number(role)));
    for (int role = 2000; role <= 2010; ++role) QVERIFY2(Tarn::observationRoleName(role), qPrintable(QString::number(role)));
}

void TestTarnVocabulary::translatedNames()
{
    QCOMPARE(Tarn::shadeClassName(0), QStringLiteral("Dark"));
    QCOMPARE(Tarn::shadeClassName(2), QStringLiteral("Mixed"));
    // One past the last class gives a null string. The storage levels run from -1 to 2, so a
    // negative level is valid there and both ends need a check.
    QVERIFY(Tarn::shadeClassName(3).isNull());
    QCOMPARE(Tarn::storageLevelName(-1), QStringLiteral("Forces discarding"));
    QCOMPARE(Tarn::storageLevelName(2), QStringLiteral("Numerical data and image stored"));
    QVERIFY(Tarn::storageLevelName(-2).isNull());
    QVERIFY(Tarn::storageLevelName(3).isNull());
}

void TestTarnVocabulary::metaObjectEnumerations()
{
    const QMetaObject& meta = Tarn::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("Tarn"));
    QVERIFY(!meta.superClass());
    // The count and the order are both fixed, because the checks further down fetch the
    // enumerators by index. A new one in the middle would shift them.
    QCOMPARE(meta.enumeratorCount(), 5);
    const QByteArrayList names = {"ObservationDataRole", "ObservationType", "ProductBrightness", "EdgeFinderOption",
                                  "EdgeFinderOptions"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(QByteArray(meta.enumerator(i).name()), names.at(i));
    // The last entry is the flags type built on the single options before it, so its values can be
    // combined.
    QVERIFY(meta.enumerator(4).isFlag());
    QCOMPARE(meta.enumerator(1).keyToValue("ImageObservation"), 0x19117649);
    QCOMPARE(meta.enumerator(2).keyToValue("DarkerThanBackground"), 1);
    // This is the opposite direction, from number to key, which gives the enumerator's own name
    // and not the readable "total defect count".
    QCOMPARE(QByteArray(meta.enumerator(0).valueToKey(2005)), QByteArray("DefectCountRole"));
}

void TestTarnVocabulary::familyTests_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<bool>("observation");
    QTest::addColumn<bool>("length");
    QTest::addColumn<bool>("location");
    QTest::addColumn<bool>("product");
    QTest::newRow("image") << 0x19117649u << true << true << true << false;
    // The low byte 0x58 contains the bits of 0x48, the location type. A test for those bits alone
    // would count an end edge as a location, so 0x10 has to be looked at as well.
    QTest::newRow("end edge") << 0x19117658u << true << true << false << false;
    QTest::newRow("side edge") << 0x19117650u << true << true << false << false;
    QTest::newRow("product") << 0x19117680u << true << false << false << true;
    // The low byte equals that of a location, but the upper part of the observation ids is
    // missing. The family tests must compare that part too, or foreign types would pass.
    QTest::newRow("foreign") << 0x48u << false << false << false << false;
}

void TestTarnVocabulary::familyTests()
{
    QFETCH(uint, type);
    QFETCH(bool, observation);
    QFETCH(bool, length);
    QFETCH(bool, location);
    QFETCH(bool, product);
    QCOMPARE(Tarn::isObservationType(type), observation);
    QCOMPARE(Tarn::isLengthObservationType(type), length);
    QCOMPARE(Tarn::isLocationObservationType(type), location);
    QCOMPARE(Tarn::isProductObservationType(type), product);
}

void TestTarnVocabulary::productIdMetaType()
{
    // The id is read without any registration in this test, so it must already be set when the
    // program has loaded.
    QVERIFY(Tarn::iProductIdMetaType != 0);
    const QMetaType type = QMetaType::fromName("Tarn::ProductId");
    QVERIFY(type.isValid());
    QCOMPARE(type.id(), Tarn::iProductIdMetaType);
    // The name is an alias of qint64 and no type of its own. Looking it up gives the id of qint64,
    // so a variant with a product id can't be told from one with a plain 64-bit number.
    QCOMPARE(type.id(), QMetaType::fromType<qint64>().id());
}

QTEST_GUILESS_MAIN(TestTarnVocabulary)
#include "tst_tarnvocabulary.moc"
