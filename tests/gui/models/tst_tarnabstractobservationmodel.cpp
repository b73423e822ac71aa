// The observation model interface: its filters and their signals, the default
// iterators, and the product descriptor's sharing and ordering.
#include "gui/models/tarnabstractobservationmodel.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers the pure virtual calls with zero counts and default iterators, so what the tests see of
// the filters and their signals comes from the base class alone.
class EmptyModel : public TarnAbstractObservationModel
{
public:
    int productCount() const override { return 0; }
    TarnProductIterator firstProduct() const override { return {}; }
    TarnProductIterator lastProduct() const override { return {}; }
    TarnProductIterator product(Tarn::ProductId) const override { return {}; }
    int defectCount(Tarn::ProductId) const override { return 0; }
    TarnDefectIterator firstDefect(Tarn::ProductId) const override { return {}; }
    TarnDefectIterator lastDefect(Tarn::ProductId) const override { return {}; }
    int sideEdgeCount(Tarn::ProductId) const override { return 0; }
    TarnSideEdgeIterator firstSideEdge(Tarn::ProductId) const override { return {}; }
    TarnSideEdgeIterator lastSideEdge(Tarn::ProductId) const override { return {}; }
    void setProductCode(Tarn::ProductId, QString) override {}
};

// Reduces a spy to the first argument of its calls, in order, so that one comparison checks both
// the number of signals and their fields. An empty string in the result is a signal sent with an
// empty field.
QStringList fields(const QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& call : spy)
        list.append(call.value(0).toString());
    return list;
}

} // namespace

class TstTarnAbstractObservationModel : public QObject
{
    Q_OBJECT

private slots:
    void filterChanges_data()
    {
        // Each step: an operation, its field and values; then the signals it gave and
        // the combined filter list afterwards.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("signalFields");
        QTest::addColumn<QStringList>("filters");
        // The second, identical add changes nothing and must stay silent, hence a single "c".
        QTest::newRow("same value twice") << QStringList{"add c a", "add c a"} << QStringList{"c"}
                                          << QStringList{"c=a"};
        // One signal with an empty field covers the whole list. "=x" is kept as a value of the
        // empty field and sorts first, while the bare "c" has no equals sign and leaves no entry.
        QTest::newRow("list form") << QStringList{"list c=a c=b =x c"} << QStringList{""}
                                   << QStringList{"=x", "c=a", "c=b"};
        // The repeated "a" is stored once, and the two values together give one signal, not one
        // per value.
        QTest::newRow("values of one field") << QStringList{"values c a b a"} << QStringList{"c"}
                                             << QStringList{"c=a", "c=b"};
        QTest::newRow("empty values") << QStringList{"values c"} << QStringList() << QStringList();
        QTest::newRow("remove from absent field") << QStringList{"remove c a"} << QStringList() << QStringList();
        // Removing the last value takes the field out of the combined list as well; the third step
        // finds nothing to remove and sends nothing.
        QTest::newRow("remove last value") << QStringList{"add c a", "remove c a", "remove c a"}
                                           << QStringList{"c", "c"} << QStringList();
        QTest::newRow("clear nothing") << QStringList{"clear"} << QStringList() << QStringList();
        // Clearing sends one signal with an empty field instead of naming "c" and "d" again.
        QTest::newRow("clear all") << QStringList{"add c a", "add d b", "clear"} << QStringList{"c", "d", ""}
                                   << QStringList();
        QTest::newRow("remove field") << QStringList{"add c a", "add d b", "drop c", "drop c"}
                                      << QStringList{"c", "d", "c"} << QStringList{"d=b"};
    }
    // Runs the steps as a small script: the first word chooses the model call and the rest are its
    // arguments. The spy is attached before the first step, so it sees the signals of the whole
    // script.
    void filterChanges()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, signalFields);
        QFETCH(QStringList, filters);
        EmptyModel model;
        QSignalSpy spy(&model, SIGNAL(filtersChanged(QString)));
        for (const QString& step : steps) {
            // Words are split at single spaces, so a field or value in the data rows cannot itself
            // contain one.
            QStringList words = step.split(QLatin1Char(' '));
            const QString op = words.takeFirst();
            if (op == QLatin1String("add"))
                model.addFilter(words.at(0), words.at(1));
            else if (op == QLatin1String("values"))
                model.addFilters(words.at(0), words.mid(1));
            else if (op == QLatin1String("list"))
                model.addFilters(words);
            else if (op == QLatin1String("remove"))
                model.removeFilter(words.at(0), words.at(1));
            else if (op == QLatin1String("drop"))
                model.removeFilters(words.at(0));
            else if (op == QLatin1String("clear"))
                model.removeFilters(QString());
        }
        QCOMPARE(fields(spy), signalFields);
        // The empty field asks for the filters of all fields, as sorted "field=value" strings.
        QCOMPARE(model.filters(QString()), filters);
    }

    // The combined list must be accepted back by addFilters() unchanged, so that saved filters can
    // be restored. Only the first equals sign separates: "a=2=3" is field "a" with the value
    // "2=3".
    void restoringTheListForm()
    {
        EmptyModel model;
        model.addFilters(QStringList{"b=1", "a=2=3", "a=x"});
        EmptyModel copy;
        copy.addFilters(model.filters(QString()));
        QCOMPARE(copy.filters(QString()), model.filters(QString()));
        QCOMPARE(copy.filters(QStringLiteral("a")), (QStringList{"2=3", "x"}));
    }

    // Default iterators refer to one shared null implementation. Stepping it in either direction
    // must leave it null, and the handles must stay equal to each other.
    void defaultIterators()
    {
        TarnDefectIterator a;
        TarnDefectIterator b;
        QVERIFY(!a.isValid());
        QVERIFY(a.operator->() == nullptr);
        QVERIFY(a == b);
        ++a;
        --b;
        QVERIFY(!a.isValid());
        QVERIFY(a == b);
        // However many handles of the shared null come and go, it stays.
        const int count = TarnDefectIterator::sharedNull()->refCount();
        {
            QList<TarnDefectIterator> many(100);
            // Each of the 100 default iterators in the list holds one reference, and the closing
            // brace gives them all back.
            QCOMPARE(TarnDefectIterator::sharedNull()->refCount(), count + 100);
        }
        QCOMPARE(TarnDefectIterator::sharedNull()->refCount(), count);
        // The lookup by name succeeds only if the type is registered under exactly this name,
        // which string-based uses of the meta-type system depend on.
        QVERIFY(QMetaType::fromName("TarnDefectIterator") == QMetaType::fromType<TarnDefectIterator>());
        QVERIFY(QMetaType::fromName("TarnProductIterator") == QMetaType::fromType<TarnProductIterator>());
        QVERIFY(QMetaType::fromName("TarnSideEdgeIterator") == QMetaType::fromType<TarnSideEdgeIterator>());
    }

    // Product infos are shared on copy and separated on the first write; equality and order are
    // checked apart from the data they carry.
    void productInfo()
    {
        const TarnProductInfo none;
        QCOMPARE(none.productId(), Tarn::invalidProductId);
        QVERIFY(none.thumbnailImage().isNull());
        // An unknown width is NaN, which compares unequal even to itself, so QCOMPARE with a
        // number would not do.
        QVERIFY(qIsNaN(none.width()));

        // The id is 2^32, whose low 32 bits are all zero; a comparison that cut ids to 32 bits
        // would take it for 0.
        TarnProductInfo product(Q_INT64_C(0x100000000));
        TarnProductInfo copy = product;
        // This first write must detach the copy, or the picture would show up in the original too.
        copy.setThumbnailImage(QImage(4, 4, QImage::Format_RGB32));
        copy.setProductCode(QStringLiteral("A1"));
        QVERIFY(product.thumbnailImage().isNull());
        QVERIFY(!copy.thumbnailImage().isNull());
        // The two now differ in thumbnail and code and still compare equal, so equality does not
        // look at these.
        QVERIFY(copy == product);
        // Signed 64-bit order: a larger high half wins over a larger low half.
        QVERIFY(TarnProductInfo(Q_INT64_C(0xffffffff)) < product);
        // An info without a product sorts before the smallest ordinary id, 0.
        QVERIFY(none < TarnProductInfo(0));
        // A detached copy keeps its derived record and thumbnail.
        TarnProductInfo again = copy;
        // Writing the width detaches "again" from "copy"; the record made for it must carry the
        // thumbnail over.
        again.setWidth(5.0);
        QVERIFY(!again.thumbnailImage().isNull());
        QCOMPARE(copy.type(), unsigned(Tarn::ProductObservation));
    }
};

// A core application is enough here, since QImage, unlike QPixmap, needs no GUI application.
QTEST_GUILESS_MAIN(TstTarnAbstractObservationModel)
#include "tst_tarnabstractobservationmodel.moc"
