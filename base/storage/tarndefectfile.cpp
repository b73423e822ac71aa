#include "base/storage/tarndefectfile.h"

#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"

TarnDefectFile::TarnDefectFile() = default;

TarnDefectFile::~TarnDefectFile() = default;

bool TarnDefectFile::start(const QString& folderPath)
{
    _file.close();
    _file.setFileName(folderPath + QStringLiteral("/unknown_defects.txt"));
    if (!_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return append(TarnReportFormat::defectHeader());
}

void TarnDefectFile::rename(const QString& folderPath, Tarn::ProductId id)
{
    _file.close();
    // QFile::rename() refuses an existing target: the lines then go on under the old name.
    _file.rename(folderPath + QLatin1Char('/') + Tarn::toString(id) + QStringLiteral("_defects.txt"));
    _file.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool TarnDefectFile::append(const QByteArray& line)
{
    const bool written = _file.write(line) == line.size();
    return _file.flush() && written;
}

void TarnDefectFile::close()
{
    _file.close();
}
