// The lines of a report file the export wrote, split at "\n" (the last element is the
// empty text after the final line break); a single "<missing path>" when it cannot be read.
#ifndef REPORTFILELINES_H
#define REPORTFILELINES_H

#include <QFile>
#include <QStringList>

inline QStringList reportFileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("<missing %1>").arg(path)};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

#endif // REPORTFILELINES_H
