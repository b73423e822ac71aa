// The program that draws the demonstration pictures at build time: two runs give the
// same bytes (so every build has the same pictures), the collections list every file it
// draws, and a folder it cannot make is a failure, not a silent half.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
int draw(const QString& folder)
{
    QProcess process;
    process.start(QStringLiteral(QUALON_DEMO_PICTURES), QStringList{folder});
    if (!process.waitForFinished(120000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Relative path to content hash of every file below folder.
QMap<QString, QByteArray> contents(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path),
                         QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return files;
}
} // namespace

class TestTarnDemoPictures : public QObject
{
    Q_OBJECT

private slots:
    void sameBytesEveryRun();
    void collectionsListEveryPicture();
    void unwritableFolderFails();
};

void TestTarnDemoPictures::sameBytesEveryRun()
{
    QTemporaryDir first, second;
    QCOMPARE(draw(first.path()), 0);
    QCOMPARE(draw(second.path()), 0);
    const QMap<QString, QByteArray> a = contents(first.path());
    QCOMPARE(a.size(), 65 + 8 + 12 + 3);
    QVERIFY(a == contents(second.path()));
}

void TestTarnDemoPictures::collectionsListEveryPicture()
{
    QTemporaryDir dir;
    QCOMPARE(draw(dir.path()), 0);
    for (const QString& tree : {QStringLiteral("plastic"), QStringLiteral("gypsum"), QStringLiteral("nonwoven")}) {
        QFile collection(dir.filePath(tree + QStringLiteral(".qrc")));
        QVERIFY(collection.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(collection.readAll());
        QDirIterator it(dir.filePath(tree), QDir::Files, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            const QString relative = QDir(dir.path()).relativeFilePath(it.next());
            QVERIFY2(text.contains(QStringLiteral("<file>") + relative + QStringLiteral("</file>")), qPrintable(relative));
            ++files;
        }
        QCOMPARE(int(text.count(QStringLiteral("<file>"))), files);
    }
}

void TestTarnDemoPictures::unwritableFolderFails()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(draw(dir.filePath(QStringLiteral("file/pictures"))), 1);
}

QTEST_GUILESS_MAIN(TestTarnDemoPictures)
#include "tst_tarndemopictures.moc"
