// Property lists: which properties are archived, in which order, through which accessors,
// and how a list is set on an object again.

#include "platform/core/jivconfigurable.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivpropertyserialization.h"

#include <QRect>
#include <QTest>

// Has the kinds of property that saving must tell apart: stored and writable ones, an enumeration,
// one marked STORED false and one without a WRITE accessor. The last two are to be left out.
class TestPlain : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QString label READ label WRITE setLabel)
    Q_PROPERTY(Mode mode READ mode WRITE setMode)
    Q_PROPERTY(QRect area READ area WRITE setArea)
    Q_PROPERTY(bool hidden READ hidden WRITE setHidden STORED false)
    Q_PROPERTY(int readOnly READ readOnly)

public:
    enum Mode { First, Second, Third };
    // Makes the enumeration known to the meta-object system, so that the property can be set from
    // an int when it is loaded.
    Q_ENUM(Mode)

    int count() const { return _count; }
    void setCount(int v) { _count = v; }
    QString label() const { return _label; }
    void setLabel(const QString& v) { _label = v; }
    Mode mode() const { return _mode; }
    void setMode(Mode v) { _mode = v; }
    QRect area() const { return _area; }
    void setArea(const QRect& v) { _area = v; }
    bool hidden() const { return _hidden; }
    void setHidden(bool v) { _hidden = v; }
    int readOnly() const { return 5; }

private:
    int _count = 0;
    QString _label;
    Mode _mode = First;
    QRect _area;
    bool _hidden = false;
};

// Routes declared names through its own accessors and records what it was asked.
class TestConfigurableObject : public QObject, public JivConfigurable
{
    Q_OBJECT
    Q_INTERFACES(JivConfigurable)
    Q_PROPERTY(int level READ level WRITE setLevel)

public:
    int level() const { return _level; }
    void setLevel(int v) { _level = v; }

    // Hides the non-virtual QObject::property(), so calls on this type arrive here, while calls
    // through a QObject pointer do not. That difference is what the test observes.
    QVariant property(const char* name) const override
    {
        asked.append(name);
        if (qstrcmp(name, "level") == 0)
            return 1000 + _level;   // visibly different from the Qt property
        return QObject::property(name);
    }
    bool setProperty(const char* name, const QVariant& value) override
    {
        set.append(name);
        if (qstrcmp(name, "level") == 0) {
            // Undoes the offset added by property(): level 3 is handed out as 1003 and comes back
            // as 3. A value that took the interface one way only would be off by 1000.
            _level = value.toInt() - 1000;
            return true;
        }
        return QObject::setProperty(name, value);
    }

    // Names in the order of the calls. This list is mutable because property() is const.
    mutable QList<QByteArray> asked;
    QList<QByteArray> set;

private:
    int _level = 0;
};

static QByteArray savedProperties(const QObject* object)
{
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    JivSerialization::saveProperties(out, object);
    return bytes;
}

// Names in the archive, in order, with each value.
static QList<QPair<QString, QVariant>> entries(const QByteArray& bytes)
{
    QList<QPair<QString, QVariant>> result;
    JivGenericInputArchive in(bytes);
    // A property list is an int32 count followed by pairs of a C string name and a tagged value.
    // Reading it by hand shows the stored order and types without setting anything on an object.
    const int count = in.readInt32();
    for (int i = 0; i < count; ++i) {
        const QByteArray name = in.readCString();
        QVariant value;
        JivSerialization::load(in, value);
        result.append({QString::fromUtf8(name), value});
    }
    return result;
}

class TestJivPropertySerialization : public QObject
{
    Q_OBJECT

private slots:
    void onlyObjectName();
    void declaredThenDynamic();
    void roundTrip();
    void configurableInterface();
    void unknownNameBecomesDynamic();
    void emptyOrNegativeCount_data();
    void emptyOrNegativeCount();
};

void TestJivPropertySerialization::onlyObjectName()
{
    // A plain QObject has objectName as its sole declared property, which makes this the smallest
    // list. The expected bytes are written out one primitive at a time, so the test pins the
    // format and not just a round trip.
    QObject object;
    object.setObjectName(QStringLiteral("edgeDetector"));
    QByteArray expected;
    {
        JivGenericOutputArchive e(&expected);
        e.writeInt32(1);
        e.writeCString("objectName");
        e.writeInt32(10);
        e.writeString(QStringLiteral("edgeDetector"));
    }
    QCOMPARE(savedProperties(&object).toHex(), expected.toHex());
}

void TestJivPropertySerialization::declaredThenDynamic()
{
    TestPlain object;
    // Made in reverse alphabetical order, so that sorted names would show up as a wrong sequence.
    object.setProperty("zeta", 1);
    object.setProperty("alpha", 2);
    const auto list = entries(savedProperties(&object));
    QStringList names;
    for (const auto& e : list)
        names << e.first;
    // Meta-object order from index 0; not stored and read-only ones left out;
    // dynamic ones last, in the order they were made.
    QCOMPARE(names, (QStringList{"objectName", "count", "label", "mode", "area", "zeta", "alpha"}));
}

void TestJivPropertySerialization::roundTrip()
{
    TestPlain source;
    source.setObjectName(QStringLiteral("src"));
    source.setCount(-7);
    source.setLabel(QStringLiteral("x"));
    source.setMode(TestPlain::Third);
    source.setArea(QRect(1, 2, 3, 4));
    // Differs from the default, so the check for false on the target proves that the value was not
    // archived.
    source.setHidden(true);
    source.setProperty("note", QStringLiteral("dynamic"));
    const QByteArray bytes = savedProperties(&source);

    // The enumeration travels as an int.
    for (const auto& e : entries(bytes)) {
        // Third is stored as the int 2, so reading the value does not require the enumeration
        // type.
        if (e.first == QLatin1String("mode"))
            QCOMPARE(e.second, QVariant(int(TestPlain::Third)));
    }

    TestPlain target;
    JivGenericInputArchive in(bytes);
    JivSerialization::loadProperties(in, target);
    QCOMPARE(in.bytesLeft(), 0);
    QCOMPARE(target.objectName(), QStringLiteral("src"));
    QCOMPARE(target.count(), -7);
    QCOMPARE(target.label(), QStringLiteral("x"));
    // The int 2 from the archive is converted back to the enumeration when the property is set.
    QCOMPARE(target.mode(), TestPlain::Third);
    QCOMPARE(target.area(), QRect(1, 2, 3, 4));
    QCOMPARE(target.hidden(), false);
    QCOMPARE(target.property("note"), QVariant(QStringLiteral("dynamic")));
}

void TestJivPropertySerialization::configurableInterface()
{
    TestConfigurableObject source;
    source.setLevel(3);
    source.setProperty("extra", 9);   // through the interface: a dynamic property of the QObject
    // Drops whatever was recorded during setup, so the list holds just the names that saving asks
    // for.
    source.asked.clear();
    const QByteArray bytes = savedProperties(&source);
    // Declared values come through the interface, dynamic ones never do.
    QCOMPARE(source.asked, (QList<QByteArray>{"objectName", "level"}));
    const auto list = entries(bytes);
    // The Qt property would have given 3, so 1003 shows that the value came from the interface.
    QCOMPARE(list.at(1).second, QVariant(1003));
    QCOMPARE(list.at(2), (QPair<QString, QVariant>(QStringLiteral("extra"), 9)));

    TestConfigurableObject target;
    JivGenericInputArchive in(bytes);
    JivSerialization::loadProperties(in, target);
    // Loading differs from saving here: all names go through the interface, the dynamic one
    // included.
    QCOMPARE(target.set, (QList<QByteArray>{"objectName", "level", "extra"}));
    QCOMPARE(target.level(), 3);
    // The qualified call reads the QObject directly, past the recording override.
    QCOMPARE(target.QObject::property("extra"), QVariant(9));
}

void TestJivPropertySerialization::unknownNameBecomesDynamic()
{
    QByteArray bytes;
    {
        JivGenericOutputArchive out(&bytes);
        // The unknown name comes first, so the test also shows that it does not keep the declared
        // property after it from being set.
        out.writeInt32(2);
        out.writeCString("unknownName");
        JivSerialization::save(out, QVariant(4.5));
        out.writeCString("count");
        JivSerialization::save(out, QVariant(12));
    }
    TestPlain target;
    JivGenericInputArchive in(bytes);
    JivSerialization::loadProperties(in, target);
    QCOMPARE(target.property("unknownName"), QVariant(4.5));
    // A dynamic property, not merely a readable value: the name must be in the object's own list.
    QVERIFY(target.dynamicPropertyNames().contains("unknownName"));
    QCOMPARE(target.count(), 12);
}

void TestJivPropertySerialization::emptyOrNegativeCount_data()
{
    QTest::addColumn<qint32>("count");
    QTest::newRow("0") << 0;
    // A negative count is treated like an empty list, unlike checkCount(), which throws for one.
    QTest::newRow("-3") << -3;
}

void TestJivPropertySerialization::emptyOrNegativeCount()
{
    QFETCH(qint32, count);
    QByteArray bytes;
    JivGenericOutputArchive out(&bytes);
    // Nothing follows the count, so an attempt to read even one entry would run past the end and
    // throw.
    out.writeInt32(count);
    TestPlain target;
    // Differs from the default of 0, so a loader that reset properties would be noticed.
    target.setCount(8);
    JivGenericInputArchive in(bytes);
    JivSerialization::loadProperties(in, target);
    QCOMPARE(target.count(), 8);
    QVERIFY(target.dynamicPropertyNames().isEmpty());
}

QTEST_GUILESS_MAIN(TestJivPropertySerialization)
#include "tst_jivpropertyserialization.moc"
