/*
 * TranslationCatalogue: the messages of Qt Linguist translation files (.ts) read into
 * memory, so that a test can ask which language a text the operator sees belongs to and
 * whether every message of the sources has its translation.
 *
 * A catalogue is filled by read() (one .ts file) or readTree() (every
 * ".ts" file of a "translations" folder below a folder); each file's language is the two-letter code of its
 * TS element's "language" attribute (lupdate's -target-language). The message's source is a text of the language
 * "en"; a finished translation (no type attribute, not empty) is a text of the file's
 * language. languagesOf() matches exact texts, and texts with placeholders ("%1", "%L1",
 * "%n") as patterns in which each placeholder stands for any text; a pattern with fewer
 * than four letters of its own matches nothing, as it would match almost anything.
 *
 * A plain value, not thread-safe; read it first, then ask from one thread.
 */
#ifndef TRANSLATIONCATALOGUE_H
#define TRANSLATIONCATALOGUE_H

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

class TranslationCatalogue
{
public:
    struct Message
    {
        QString context;
        QString source;
        QString comment;
        QStringList translations; // one per numerus form; empty when unfinished
        bool finished = false;
        QString file;
    };

    // Reads one file; false (and a warning) when it is no readable translation file.
    bool read(const QString& path);
    // Reads every ".ts" file of a "translations" folder below root (the build folders of
    // the tree excluded); the files read, in name order.
    QStringList readTree(const QString& root);

    // The current messages (none vanished or obsolete) of the files of language ("de").
    QList<Message> messages(const QString& language) const;
    QStringList languages() const;

    // The languages ("en", "de", "fi", ...) of which text is a source or a finished
    // translation.
    QSet<QString> languagesOf(const QString& text) const;

    // The key by which a message is found in another file: context, source and comment.
    static QString key(const Message& message);

private:
    struct Texts
    {
        QSet<QString> exact;
        QList<QRegularExpression> patterns;
    };
    void addText(const QString& language, const QString& text);

    QHash<QString, QList<Message>> _messages; // by language
    QHash<QString, Texts> _texts;             // by language
    mutable QHash<QString, QSet<QString>> _known;
};

#endif // TRANSLATIONCATALOGUE_H
