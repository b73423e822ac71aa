/*
 * TarnReportValueReader: the fields of report text files read where they lie in the
 * read buffer, for the report-file model's line decoders.
 *
 * Concept: a defect file of 50,000 lines holds some 500,000 fields, nearly all of them
 * plain integers, four-decimal reals and one-row class lists ("[3]"). value() gives
 * exactly what Tarn::decode gives for the same text, but reads numbers in place
 * (TarnText) and integer matrices without the detour through text and a real matrix.
 * Strings, real matrices and any matrix out of the ordinary (blanks, rows of unequal
 * length, too many digits) go to Tarn::decode itself, so the two never disagree. Integer
 * matrices are kept by their text: the class lists of a file repeat from line to line,
 * and every repeat shares the first one's value (values are never changed in place)
 * instead of allocating its own.
 *
 * Life cycle: one reader per file read; the kept matrices go with it.
 * Thread: the thread of the read, as its decoder.
 */
#ifndef TARNREPORTVALUEREADER_H
#define TARNREPORTVALUEREADER_H

#include "gui/application/tarngui_global.h"

#include "platform/core/jivvariant.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

class TARNGUI_EXPORT TarnReportValueReader
{
public:
    // At most this many distinct matrices are kept; later ones are read each time.
    static constexpr int keptMatrices = 256;

    // The value Tarn::decode gives for field; invalid for an empty field.
    JivVariant value(QByteArrayView field);

private:
    // "[a b;c d]" of integers of up to nine digits, rows of one length; false for anything else.
    static bool plainIntMatrix(QByteArrayView text, JivVariant* value);
    static JivVariant decoded(QByteArrayView text);

    QHash<QByteArray, JivVariant> _matrices;
};

#endif // TARNREPORTVALUEREADER_H
