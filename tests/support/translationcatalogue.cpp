/*
 * Streams .ts files into two stores: the messages of each language, for checking completeness, and
 * the texts of each language, for recognising a displayed string. read() gathers a file's messages
 * in a local list and commits them only once the whole file has parsed, so a broken file leaves
 * the catalogue as it was. addText() files a text as an exact string and, where patternOf() yields
 * one, as a pattern. languagesOf() tries the exact strings first and remembers its answers until
 * the next successful read.
 */
#include "tests/support/translationcatalogue.h"

#include <QDirIterator>
#include <QFile>
#include <QXmlStreamReader>

namespace {

const QRegularExpression placeholder(QStringLiteral("%L?[0-9]+|%n"));
const QRegularExpression letter(QStringLiteral("\\p{L}"));

// The text with each placeholder as "any text", anchored at both ends; an invalid
// expression when the text has no placeholder or too little of its own to tell.
QRegularExpression patternOf(const QString& text)
{
    if (!text.contains(placeholder))
        return {};
    QString literal = text;
    literal.remove(placeholder);
    // Only letters outside the placeholders count: "%1 mm" leaves two and gets no pattern, "Lane
    // %1" leaves four and gets one.
    if (literal.count(letter) < 4)
        return {};
    QString pattern;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(text.mid(at, match.capturedStart() - at)) + QStringLiteral(".*");
        at = match.capturedEnd();
    }
    // The text after the last placeholder; without it "%1 lanes" would shrink to a pattern that
    // matches anything.
    pattern += QRegularExpression::escape(text.mid(at));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

bool TranslationCatalogue::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("cannot read %s", qPrintable(path));
        return false;
    }
    QXmlStreamReader xml(&file);
    QString language;
    QString context;
    Message message;
    QList<Message> read;
    bool vanished = false;
    bool numerus = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("TS")) {
                // Two letters are kept, so files marked "de" and "de_DE" share one key.
                language = xml.attributes().value(QLatin1String("language")).left(2).toString();
            } else if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // A fresh message drops the translations of the one before; the context is the
                // last name element read.
                message = Message{context, {}, {}, {}, false, path};
                vanished = false;
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
            } else if (name == QLatin1String("source")) {
                message.source = xml.readElementText();
            } else if (name == QLatin1String("comment")) {
                message.comment = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                const QStringView type = xml.attributes().value(QLatin1String("type"));
                vanished = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
                message.finished = type.isEmpty();
                // A plural message holds its forms as elements, read below.
                if (!numerus) {
                    const QString text = xml.readElementText();
                    if (!text.isEmpty())
                        message.translations << text;
                }
            } else if (name == QLatin1String("numerusform")) {
                message.translations << xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message") && !vanished) {
            // A plural with one empty form, such as "1 lane" and "", counts as unfinished. A
            // single empty text was never added to the list, so there the first emptiness test
            // decides.
            message.finished = message.finished && !message.translations.isEmpty()
                               && !message.translations.contains(QString());
            read << message;
        }
    }
    if (xml.hasError() || language.isEmpty()) {
        qWarning("%s is no translation file: %s", qPrintable(path), qPrintable(xml.errorString()));
        return false;
    }
    // Sources count as English even when their translation is unfinished; the translation itself
    // counts only when finished.
    for (const Message& each : std::as_const(read)) {
        addText(QStringLiteral("en"), each.source);
        if (each.finished) {
            for (const QString& text : each.translations)
                addText(language, text);
        }
    }
    _messages[language] << read;
    // Remembered answers may lack the texts just added.
    _known.clear();
    return true;
}

QStringList TranslationCatalogue::readTree(const QString& root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.ts")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The root must come without a trailing slash, so that the remainder starts with one:
        // "/gui/translations/a.ts" passes, "/build-debug/translations/a.ts" does not.
        const QString relative = path.mid(root.size());
        if (relative.section(QLatin1Char('/'), -2, -2) == QLatin1String("translations")
            && !relative.startsWith(QLatin1String("/build")))
            files << path;
    }
    // Directory iteration promises no order; sorting makes the reading order repeatable.
    files.sort();
    for (const QString& path : std::as_const(files))
        read(path);
    return files;
}

QList<TranslationCatalogue::Message> TranslationCatalogue::messages(const QString& language) const
{
    return _messages.value(language);
}

QStringList TranslationCatalogue::languages() const
{
    QStringList list = _messages.keys();
    list.sort();
    return list;
}

QSet<QString> TranslationCatalogue::languagesOf(const QString& text) const
{
    const auto known = _known.constFind(text);
    if (known != _known.constEnd())
        return *known;
    QSet<QString> found;
    // A text may belong to several languages, so the search goes on after a hit.
    for (auto it = _texts.constBegin(); it != _texts.constEnd(); ++it) {
        if (it->exact.contains(text)) {
            found << it.key();
            continue;
        }
        for (const QRegularExpression& pattern : it->patterns) {
            if (pattern.match(text).hasMatch()) {
                found << it.key();
                break;
            }
        }
    }
    _known.insert(text, found);
    return found;
}

QString TranslationCatalogue::key(const Message& message)
{
    // The separator keeps the parts apart; otherwise "ab" + "c" and "a" + "bc" would give the same
    // key.
    return message.context + QLatin1Char('\x1f') + message.source + QLatin1Char('\x1f') + message.comment;
}

void TranslationCatalogue::addText(const QString& language, const QString& text)
{
    if (text.isEmpty())
        return;
    Texts& texts = _texts[language];
    if (texts.exact.contains(text))
        return;
    texts.exact.insert(text);
    const QRegularExpression pattern = patternOf(text);
    // A default-constructed expression is valid but has an empty pattern, so the second test is
    // what filters out the texts patternOf() turned down.
    if (pattern.isValid() && !pattern.pattern().isEmpty())
        texts.patterns << pattern;
}
