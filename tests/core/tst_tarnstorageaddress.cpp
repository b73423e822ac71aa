// The kind of store a storage address names, which the engine's writer, the engine
// server and the client all take from here: the edges of the report-file prefix decide
// between a text-file writer and a database writer that could never store there.

#include "core/tarnstorageaddress.h"

#include <QTest>

Q_DECLARE_METATYPE(TarnStorageAddress::Kind)

class TestTarnStorageAddress : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
};

void TestTarnStorageAddress::kinds_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<TarnStorageAddress::Kind>("kind");
    QTest::addColumn<QString>("folder");

    QTest::newRow("empty") << QString() << TarnStorageAddress::None << QString();
    QTest::newRow("report folder") << "file:///var/reports/" << TarnStorageAddress::ReportFiles << "/var/reports/";
    QTest::newRow("relative folder") << "file://reports" << TarnStorageAddress::ReportFiles << "reports";
    // The writer then has no folder, and the storage check says so.
    QTest::newRow("prefix only") << "file://" << TarnStorageAddress::ReportFiles << QString();
    QTest::newRow("folder with ://") << "file://a://b/" << TarnStorageAddress::ReportFiles << "a://b/";
    QTest::newRow("upper-case prefix") << "FILE:///var/reports/" << TarnStorageAddress::Database << QString();
    QTest::newRow("one slash") << "file:/var/reports/" << TarnStorageAddress::Database << QString();
    QTest::newRow("leading blank") << " file:///var/reports/" << TarnStorageAddress::Database << QString();
    QTest::newRow("postgres") << "psql://qualon@db/tarn" << TarnStorageAddress::Database << QString();
    QTest::newRow("other driver") << "sqlite://localhost/x.db" << TarnStorageAddress::Database << QString();
    QTest::newRow("no scheme") << "results" << TarnStorageAddress::Database << QString();
}

void TestTarnStorageAddress::kinds()
{
    QFETCH(QString, address);
    QFETCH(TarnStorageAddress::Kind, kind);
    QFETCH(QString, folder);
    QCOMPARE(TarnStorageAddress::kind(address), kind);
    QCOMPARE(TarnStorageAddress::reportFolder(address), folder);
    if (kind == TarnStorageAddress::ReportFiles)
        QCOMPARE(TarnStorageAddress::ofReportFolder(folder), address);
}

QTEST_APPLESS_MAIN(TestTarnStorageAddress)
#include "tst_tarnstorageaddress.moc"
