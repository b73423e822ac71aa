#include "base/storage/tarndefectfile.h"

#include "core/tarnproductid.h"
#include "base/storage/tarnreportformat.h"

TarnDefectFile::TarnDefectFile() = default;

TarnDefectFile::~TarnDefectFile() = default;

QString TarnDefectFile::filePath(const QString& folderPath, Tarn::ProductId id)
{
    if (id == Tarn::invalidProductId)
        return folderPath + QStringLiteral("/unknown_defects.txt");
    return folderPath + QLatin1Char('/') + Tarn::toString(id) + QStringLiteral("_defects.txt");
}

bool TarnDefectFile::open(QIODevice::OpenMode mode)
{
    // Unbuffered: a line that failed must not stay in a buffer of QFile's and reach the
    // file in part at a later flush.
    if (!_file.open(mode | QIODevice::Unbuffered))
        return false;
    _wholeSize = _file.size();
    if (_wholeSize == 0 && !append(TarnReportFormat::defectHeader())) {
        // No empty file is left behind to take a place in the retention count.
        _file.close();
        _file.remove();
        return false;
    }
    return true;
}

bool TarnDefectFile::start(const QString& folderPath)
{
    _file.close();
    _file.setFileName(filePath(folderPath, Tarn::invalidProductId));
    return open(QIODevice::WriteOnly | QIODevice::Truncate);
}

bool TarnDefectFile::rename(const QString& folderPath, Tarn::ProductId id)
{
    _file.close();
    // QFile::rename() refuses an existing target: the lines then go on under the old name.
    _file.rename(filePath(folderPath, id));
    return open(QIODevice::WriteOnly | QIODevice::Append);
}

bool TarnDefectFile::reopen(const QString& folderPath, Tarn::ProductId id)
{
    _file.close();
    _file.setFileName(filePath(folderPath, id));
    return open(QIODevice::WriteOnly | QIODevice::Append);
}

bool TarnDefectFile::append(const QByteArray& line)
{
    if (_file.write(line) == line.size()) {
        _wholeSize += line.size();
        return true;
    }
    // What went out of the line is cut off again; even on a full disk a truncation frees
    // space rather than taking it.
    _file.resize(_wholeSize);
    _file.seek(_wholeSize);
    _file.unsetError();
    return false;
}

void TarnDefectFile::close()
{
    _file.close();
}
