/*
 * TarnTextFileObservationModel: the observation model of a remote engine that stores its
 * results as report text files. It is the live model (TarnObservationModel), fed by the
 * engine's observation signal, and reads back through its five store hooks what the live
 * feed did not bring: the products the index lists, a product's code, and a product's
 * defects from its defect file.
 *
 * Report root: "tcp://host:port/data/reports/" of the engine server, or a local
 * "file://" folder; it always ends with "/". Files (id text = Tarn::toString(id)):
 *   root + "index.txt"          the retained products (read when browsing starts, and
 *                               again while there is none: a folder whose first
 *                               product has not ended has no index, which is not reported)
 *   root + id + "_code.txt"     a product's code, read at every descriptor request
 *   root + id + "_defects.txt"  a product's defects, read up to 16 MiB
 *   root + "images/"            the image store: the address every defect read here gets
 * Every read goes through JivNetwork::readFile, presence through JivFileInfo.
 *
 * Files: lines end at "\n" and fields at TAB; the first line is the "#" header naming
 * the columns (a number names a data role, a word a fixed column). A file is cut in
 * lines and fields inside the read buffer (decodeFile) and each line goes to a decoder
 * (AddProductToList, AddDefectToList) that keeps its state from line to line and reads
 * the fields where they lie (TarnReportValueReader). A file
 * that is damaged (no header, a line with too few fields, a last line without its end)
 * is read up to the damage, and the rest of the file is reported as not read; a file
 * that cannot be read or is over the limit is reported and its product left out. Other
 * files and products load as before.
 *
 * Life cycle: made by TarnEngineConnection (createStoreModel) for a remote engine whose
 * databaseUri starts with "file://". Thread: the GUI thread, as the live model; reads block it for at most the
 * network read's time-out.
 */
#ifndef TARNTEXTFILEOBSERVATIONMODEL_H
#define TARNTEXTFILEOBSERVATIONMODEL_H

#include "gui/models/tarnobservationmodel.h"
#include "gui/models/tarnproductcache.h"
#include "gui/models/tarnreportvaluereader.h"

#include <QByteArrayView>

class TARNGUI_EXPORT TarnTextFileObservationModel : public TarnObservationModel
{
public:
    class TARNGUI_EXPORT Data : public TarnObservationModel::Data
    {
    public:
        Data();
        ~Data() override;

        TarnProductCache productCache;
        QString reportRootUri;
    };

    using Fields = QList<QByteArrayView>;

    // What both decoders share: the header's columns, and where a file was found damaged.
    struct LineDecoder
    {
        QList<int> columnRoles; // one per header field after "#": its role, -1 for a fixed column
        bool expectHeader = true;
        int fixedColumns = 0;
        int line = 0;           // lines handed in so far
        int damagedLine = 0;    // the line that ended the reading as damaged; 0 for none
        bool unfinishedEnd = false;
        TarnReportValueReader values;

        // Reads the header line; false when it is none.
        bool readHeader(const Fields& fields);
        // Stores the role fields from the fixed columns on; empty fields are skipped.
        void readRoles(const Fields& fields, TarnDataMap* target);
    };

    struct AddProductToList : LineDecoder
    {
        TarnProductCache* cache = nullptr;
        bool operator()(const Fields& fields);
    };

    struct AddDefectToList : LineDecoder
    {
        Tarn::ProductId productId = Tarn::invalidProductId;
        int first = 0;
        int last = 0;
        int nextIndex = 0;
        QList<TarnImageObservation*>* defects = nullptr;
        QString imageUri; // the image store: root + "images/"
        bool operator()(const Fields& fields);
    };

    static constexpr qint64 maxDefectFileBytes = 16777216;

    TarnTextFileObservationModel();
    explicit TarnTextFileObservationModel(const QString& reportRootUri);
    ~TarnTextFileObservationModel() override;

    QString reportRootUri() const;
    void setReportRootUri(const QString& uri);
    QString codeFileName(Tarn::ProductId id) const;
    QString defectFileName(Tarn::ProductId id) const;

    // Hands the lines of data to decoder, which returns false to stop; returns the decoder.
    template<class T>
    static T decodeFile(const QByteArray& data, T decoder);

protected:
    bool isInDatabase(Tarn::ProductId id) const override;
    bool fetchProductInfo(TarnProductInfo* product) const override;
    int fetchDefects(Tarn::ProductId id, QList<TarnImageObservation*>* defects, int first, int end) const override;
    Tarn::ProductId fetchPreviousProduct(Tarn::ProductId id) const override;
    Tarn::ProductId fetchNextProduct(Tarn::ProductId id) const override;

private:
    Data* data() const { return static_cast<Data*>(d); }
    void fetchProducts() const;
    // Warns about the damage a decoder found in the file at address.
    static void reportDamage(const QString& address, const LineDecoder& decoder);
};

template<class T>
T TarnTextFileObservationModel::decodeFile(const QByteArray& data, T decoder)
{
    Fields fields;
    fields.reserve(32);
    // One pass over the bytes cuts both the lines and their fields.
    const char* at = data.constData();
    const char* const stop = at + data.size();
    while (at < stop) {
        fields.clear();
        const char* field = at;
        for (;; ++at) {
            if (at == stop) {
                decoder.unfinishedEnd = true;
                return decoder;
            }
            if (*at == '\t') {
                fields.append(QByteArrayView(field, at - field));
                field = at + 1;
            } else if (*at == '\n') {
                fields.append(QByteArrayView(field, at - field));
                break;
            }
        }
        ++at;
        ++decoder.line;
        if (!decoder(fields))
            break;
    }
    return decoder;
}

#endif // TARNTEXTFILEOBSERVATIONMODEL_H
