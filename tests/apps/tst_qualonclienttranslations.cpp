// Every text that the client and the libraries and plug-ins it loads translate has its
// finished German and Finnish translation in the translation files, and every
// translation file is built where the client installs it from. lupdate extracts the
// messages of the sources into a temporary file exactly as a developer's lupdate run
// would add them; each must be found, finished and not empty, in the translation files of
// the source tree in each language. A text written without its translation, a library
// without translation files, or a call lupdate cannot see (a tr() without a class)
// fails here.
#include "tests/support/translationcatalogue.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The source folders of what the client program loads: the platform's libraries and
// plug-ins, the core, the detection plug-in, the engine, the client library, the pages,
// the demonstration and the program itself.
const QStringList clientFolders{QStringLiteral("platform"), QStringLiteral("core"), QStringLiteral("base"),
                                QStringLiteral("engine"),   QStringLiteral("gui"),  QStringLiteral("ui"),
                                QStringLiteral("demo"),     QStringLiteral("apps/qualonclient")};

const QStringList languages{QStringLiteral("de"), QStringLiteral("fi")};

QString sourceDir()
{
    return qEnvironmentVariable("QUALON_SOURCE_DIR");
}

} // namespace

class TestQualonClientTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(!sourceDir().isEmpty());
        _files = _catalogue.readTree(sourceDir());
        QVERIFY(!_files.isEmpty());

        QVERIFY(_folder.isValid());
        const QString extracted = _folder.filePath(QStringLiteral("extracted.ts"));
        QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-locations"), QStringLiteral("none")};
        for (const QString& folder : clientFolders)
            arguments << QDir(sourceDir()).filePath(folder);
        arguments << QStringLiteral("-target-language") << QStringLiteral("en") << QStringLiteral("-ts") << extracted;
        QProcess lupdate;
        lupdate.start(QStringLiteral(QUALON_LUPDATE), arguments);
        QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);
        // A tr() lupdate cannot place would be extracted without its context, or not at all.
        const QString warnings = QString::fromLocal8Bit(lupdate.readAllStandardError());
        for (const QString& line : warnings.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("cannot be called without context"))
                || line.contains(QLatin1String("lacks Q_OBJECT macro")))
                _unseen << line.trimmed();
        }
        QVERIFY(_extracted.read(extracted));
    }

    // A tr() outside a class (a free function's own helper, a template parameter taken
    // for the class) is a text no translation file can hold under the context it is
    // looked up with.
    void everyTextIsSeenByLupdate()
    {
        for (const QString& line : std::as_const(_unseen))
            qWarning("%s", qPrintable(line));
        QVERIFY2(_unseen.isEmpty(), qPrintable(QStringLiteral("%1 texts lupdate cannot place").arg(_unseen.size())));
    }

    void everyTextIsTranslated_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : languages)
            QTest::newRow(qPrintable(language)) << language;
    }

    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        QHash<QString, TranslationCatalogue::Message> translated;
        for (const TranslationCatalogue::Message& message : _catalogue.messages(language)) {
            if (message.finished || !translated.contains(TranslationCatalogue::key(message)))
                translated.insert(TranslationCatalogue::key(message), message);
        }
        const QList<TranslationCatalogue::Message> extracted = _extracted.messages(QStringLiteral("en"));
        QVERIFY(extracted.size() > 100);
        QStringList findings;
        for (const TranslationCatalogue::Message& message : extracted) {
            const auto found = translated.constFind(TranslationCatalogue::key(message));
            if (found == translated.constEnd())
                findings << QStringLiteral("%1: \"%2\" is in no translation file").arg(message.context, message.source);
            else if (!found->finished)
                findings << QStringLiteral("%1: \"%2\" is unfinished in %3")
                                .arg(message.context, message.source, QDir(sourceDir()).relativeFilePath(found->file));
        }
        for (const QString& finding : std::as_const(findings))
            qWarning("%s", qPrintable(finding));
        QVERIFY2(findings.isEmpty(), qPrintable(QStringLiteral("%1 texts without translation").arg(findings.size())));
    }

    // setLanguage() installs what lrelease built into the programs' "translations" folder:
    // a translation file the build does not release is never loaded.
    void everyTranslationFileIsBuilt()
    {
        const QDir built(qEnvironmentVariable("QUALON_BUILD_DIR") + QStringLiteral("/bin/translations"));
        QStringList missing;
        for (const QString& file : std::as_const(_files)) {
            const QString qm = QFileInfo(file).completeBaseName() + QStringLiteral(".qm");
            if (!built.exists(qm))
                missing << QDir(sourceDir()).relativeFilePath(file);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not built: ") + missing.join(QStringLiteral(", "))));
    }

private:
    TranslationCatalogue _catalogue;
    TranslationCatalogue _extracted;
    QStringList _files;
    QStringList _unseen;
    QTemporaryDir _folder;
};

QTEST_GUILESS_MAIN(TestQualonClientTranslations)
#include "tst_qualonclienttranslations.moc"
