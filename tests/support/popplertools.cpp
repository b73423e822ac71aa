/*
 * Answers questions about a PDF by running the poppler command line tools and reading their
 * standard output or letting them write a file. The calls share run(), and its failure becomes the
 * empty value of each result: an empty text, 0 pages or false.
 */
#include "tests/support/popplertools.h"
#include "tests/support/childprocess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

namespace {

constexpr int timeoutMilliseconds = 30000;

// No value means that the run failed; an empty array means that it succeeded and printed nothing.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    if (!ChildProcess::run(process, program, arguments, timeoutMilliseconds))
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

QString PopplerTools::missing()
{
    for (const char* program : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QStringLiteral("%1 (poppler-utils) is not installed: scripts/setup.sh installs it").arg(QLatin1String(program));
    return QString();
}

QString PopplerTools::text(const QString& pdfPath)
{
    // The final "-" sends the text to standard output instead of a file beside the PDF.
    const std::optional<QByteArray> out = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    return out ? QString::fromUtf8(*out) : QString();
}

int PopplerTools::pageCount(const QString& pdfPath)
{
    const std::optional<QByteArray> out = run(QStringLiteral("pdfinfo"), {pdfPath});
    if (!out)
        return 0;
    // Multiline mode lets ^ and $ match at each line of the report: "Pages:   3" gives 3. Without
    // such a line the capture is empty and toInt() gives 0.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(*out)).captured(1).toInt();
}

bool PopplerTools::renderFirstPage(const QString& pdfPath, const QString& pngPath, int dpi)
{
    if (!QDir().mkpath(QFileInfo(pngPath).absolutePath()))
        return false;
    // pdftoppm appends ".png" itself, so "out/a.png" is passed as "out/a"; -singlefile keeps it
    // from adding a page number to the name.
    QString base = pngPath;
    if (base.endsWith(QStringLiteral(".png")))
        base.chop(4);
    return run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-singlefile"), pdfPath, base})
        .has_value();
}
