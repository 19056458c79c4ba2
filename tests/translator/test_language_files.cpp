// The shipped language files: each reads without a skipped line, and each
// translates every phrase the program shows, so that running the program in
// that language adds nothing to its file and shows nothing in English: the
// phrases it passes to Translate, and the reasons the engine and the
// libraries it uses give for a failure, which reach the log and the boxes
// through TranslateReason. A reason made of parts is known by its template
// ("page %1 cannot be loaded: %2"). The phrases are found in the sources, so
// that a phrase added anywhere is checked without being listed here.
#include "core/LanguageFile.h"
#include "TestUtil.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace {

const QString kSource = QStringLiteral(TESSAVIEW_SOURCE_DIR);
// One or more adjacent C string literals.
const QString kLiterals = QStringLiteral(R"re(((?:\s*"(?:[^"\\\n]|\\.)*")+))re");

// Where phrases stand in the sources: the calls of Translate, and the
// helpers and tables whose texts reach Translate as arguments; "LIT" marks
// the phrase. A new helper that passes its text on to Translate belongs in
// this list.
QStringList phrasePatterns()
{
    const QStringList forms = {
        QStringLiteral(R"re(\bTranslate\(\s*QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\bTranslate\(\s*QString::fromLatin1\(LIT)re"),
        QStringLiteral(R"re(\btr\(LIT)re"),
        QStringLiteral(R"re(\bsetError\(\s*item,\s*\w+,LIT)re"),
        QStringLiteral(R"re(\bsetNotAvailable\(\s*item,LIT)re"),
        QStringLiteral(R"re(\browRefusal\(LIT)re"),
        QStringLiteral(R"re(\browRefusal\([^;]*?\br,LIT)re"),
        QStringLiteral(R"re(\btypeMismatch\(LIT)re"),
        QStringLiteral(R"re(\btypeMismatch\(\s*"[^"]*",LIT)re"),
        QStringLiteral(R"re(\bofferToCreate\([^;"]*?,LIT)re"),
        QStringLiteral(R"re(\bofferToCreate\([^;"]*?,\s*"[^"]*",LIT)re"),
        QStringLiteral(R"re(\btexts\.append\(\{LIT)re"),
        QStringLiteral(R"re(\breportMissing\(LIT)re"),
        QStringLiteral(R"re(\bshowFailure\(LIT)re"),
        QStringLiteral(R"re(\breason = QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\bmessage = QStringLiteral\(\s*LIT)re"),
        QStringLiteral(R"re(\bconst char (?:kNotUnlessInput|kNotForProcess|kTooLong|kBrokenQuote|kNoPhrase)\[\] =LIT)re"),
        QStringLiteral(R"re(\bkOutputFolderUnknownStatus\[\] =LIT)re"),
        // the rows of the task editor's type lists, the search engine's codes
        QStringLiteral(R"re(\{LIT(?=\s*,\s*(?:filetype|specialprocess)::\w+,\s*\{))re"),
        QStringLiteral(R"re(\bcase \w+:\s*text =LIT)re"),
        // texts of the forms, which TranslateForm translates
        QStringLiteral(R"re(\bsetWindowTitle\(QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\bnew QLabel\(QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\baddButton\(\w+,\s*QStringLiteral\("\w+"\),\s*QStringLiteral\(LIT)re"),
        // the scheduler's messages and countdown units, and its form
        QStringLiteral(R"re(\bshowMessage\(QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\bunitText\(\w+,LIT)re"),
        QStringLiteral(R"re(\bunitText\(\w+,[^,]*,LIT)re"),
        QStringLiteral(R"re(\b(?:label|option)\(LIT)re"),
        QStringLiteral(R"re(\bnew Q(?:CheckBox|PushButton|RadioButton|Action|GroupBox)\(QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\bsetToolTip\(QStringLiteral\(LIT)re"),
        QStringLiteral(R"re(\baddTab\(\w+,\s*QStringLiteral\(LIT)re"),
        // reasons the program builds itself, translated by TranslateReason:
        // the page ranges' refusals, templates filled in with .arg, and the
        // file search's errors
        QStringLiteral(R"re(\brefuse\([^;]*?,LIT)re"),
        QStringLiteral(R"re(\bQStringLiteral\(LIT\)\s*\.arg\b)re"),
        QStringLiteral(R"re(\bSetError\(\s*[\w:]+,\s*QStringLiteral\(LIT)re"),
    };
    QStringList patterns;
    for (QString form : forms)
        patterns << form.replace(QStringLiteral("LIT"), kLiterals);
    return patterns;
}

QString unescape(const QString& literals)
{
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QString text;
    for (auto it = piece.globalMatch(literals); it.hasNext();) {
        const QString body = it.next().captured(1);
        for (qsizetype i = 0; i < body.size(); ++i) {
            if (body[i] != u'\\' || i + 1 == body.size()) {
                text += body[i];
                continue;
            }
            const QChar next = body[++i];
            if (next == u'u' && i + 4 < body.size()) {
                text += QChar(char16_t(body.mid(i + 1, 4).toUInt(nullptr, 16)));
                i += 4;
                continue;
            }
            text += next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next == u't' ? QChar(u'\t') : next;
        }
    }
    return text;
}

// Text that reads as words ("loading %1"), not a name ("MS Word 97"), a
// key, a setting or a path.
bool readsAsWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral(R"re(\b[a-z]{3,}\b)re"));
    return text.contains(u' ') && text.contains(word) && !text.contains(u'=');
}

QStringList sourceFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(kSource + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

QSet<QString> programPhrases()
{
    QSet<QString> phrases;
    QList<QRegularExpression> patterns;
    for (const QString& p : phrasePatterns())
        patterns << QRegularExpression(p);
    const QRegularExpression templated(QStringLiteral(R"re(\.arg$)re"));
    for (const QString& file : sourceFiles(QStringLiteral("app"))) {
        const QString source = QString::fromUtf8(testutil::readFile(file));
        for (const QRegularExpression& pattern : patterns)
            for (auto match = pattern.globalMatch(source); match.hasNext();) {
                const QRegularExpressionMatch found = match.next();
                const QString phrase = unescape(found.captured(1));
                // A template filled in with .arg is a phrase when it has
                // words and is no style sheet.
                if (!found.captured(0).contains(templated) || (readsAsWords(phrase) && !phrase.contains(u'{')))
                    phrases.insert(phrase);
            }
    }
    return phrases;
}

// The source with its comments, character literals and raw strings
// blanked out, so that every quote left begins or ends a string literal;
// line breaks stay.
QString codeOf(const QString& source)
{
    QString code = source;
    const auto blank = [&code](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to && i < code.size(); ++i)
            if (code[i] != u'\n')
                code[i] = u' ';
    };
    for (qsizetype i = 0; i < code.size();) {
        const QStringView rest = QStringView(code).sliced(i);
        if (rest.startsWith(u"//")) {
            const qsizetype end = code.indexOf(u'\n', i);
            blank(i, end < 0 ? code.size() : end);
            i = end < 0 ? code.size() : end;
        } else if (rest.startsWith(u"/*")) {
            const qsizetype end = code.indexOf(QStringLiteral("*/"), i + 2);
            blank(i, end < 0 ? code.size() : end + 2);
            i = end < 0 ? code.size() : end + 2;
        } else if (rest.startsWith(u"R\"") && (i == 0 || !code[i - 1].isLetterOrNumber())) {
            const qsizetype open = code.indexOf(u'(', i);
            const QString close = u')' + code.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = code.indexOf(close, open);
            blank(i, end < 0 ? code.size() : end + close.size());
            i = end < 0 ? code.size() : end + close.size();
        } else if (code[i] == u'"') {
            ++i;
            while (i < code.size() && code[i] != u'"' && code[i] != u'\n')
                i += code[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (code[i] == u'\'' && !(i > 0 && code[i - 1].isLetterOrNumber())) {
            qsizetype end = i + 1;
            while (end < code.size() && code[end] != u'\'' && code[end] != u'\n')
                end += code[end] == u'\\' ? 2 : 1;
            blank(i, end + 1);
            i = end + 1;
        } else {
            ++i;
        }
    }
    return code;
}

// The reasons of the libraries the engine uses and of the Word-conversion
// control: every string literal there that reads as words is a reason, or
// a part of one, that may reach the user. Left out are the texts no user
// reads: what goes to standard error or the debug log, a library's own
// messages the code compares with (strcmp), thread names, the
// office's filter names and XML, and the table that tells the search
// engine's own messages apart; and texts of several lines, which no line of a language file
// holds (the control's own About box, which it shows untranslated).
QSet<QString> libraryReasons()
{
    static const QRegularExpression literals(kLiterals);
    static const QRegularExpression unread(QStringLiteral(
        R"re(\b(?:f?printf|perror|qWarning|qCritical|qDebug|qInfo|qFatal|cerr|pthread_setname_np|kWorkerName|filterName|OUString|sscanf|strn?cmp)\b)re"));
    static const QRegularExpression tableRow(QStringLiteral(R"re(^\s*,\s*\w+\s*\})re"));
    QSet<QString> reasons;
    for (const QString& folder : {QStringLiteral("platform"), QStringLiteral("control")}) {
        for (const QString& file : sourceFiles(folder)) {
            const QString code = codeOf(QString::fromUtf8(testutil::readFile(file)));
            for (auto it = literals.globalMatch(code); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                const QString text = unescape(match.captured(1));
                if (!readsAsWords(text) || text.startsWith(u'<') || text.startsWith(QStringLiteral("qvim: "))
                    || text.contains(u'\n'))
                    continue;
                // The statement the literal stands in, up to the literal.
                const qsizetype start = match.capturedStart(1);
                qsizetype from = start;
                while (from > 0 && code[from - 1] != u';' && code[from - 1] != u'{' && code[from - 1] != u'}')
                    --from;
                const QString before = code.mid(from, start - from);
                if (before.contains(unread))
                    continue;
                // {"a message of the search engine", Code},
                if (from > 0 && code[from - 1] == u'{' && before.trimmed().isEmpty()
                    && QStringView(code).sliced(match.capturedEnd(1)).toString().contains(tableRow))
                    continue;
                reasons.insert(text);
            }
        }
    }
    return reasons;
}

// The reasons the system and the libraries give in their own words, which
// no source of ours holds, and which reach the log as the reason of a
// failed item or a part of one: the texts of the errno values that
// opening, reading, writing, renaming and linking a file or starting a
// program can give (in English, the C locale's, as the program gives its
// messages), Qt's and the dynamic loader's own, and what MuPDF, zlib
// and poppler say of a PDF they cannot read (gathered by feeding the
// corpus's documents, cut short and damaged, to the program).
QSet<QString> systemReasons()
{
    const int errors[] = {
        EPERM, ENOENT, EINTR, EIO, ENXIO, E2BIG, ENOEXEC, EBADF,
        EAGAIN, ENOMEM, EACCES, EBUSY, EEXIST, EXDEV, ENODEV, ENOTDIR,
        EISDIR, EINVAL, ENFILE, EMFILE, ETXTBSY, EFBIG, ENOSPC, ESPIPE,
        EROFS, EMLINK, EPIPE, ENAMETOOLONG, ENOLCK, ENOTEMPTY, ELOOP, EOVERFLOW,
        EILSEQ, EOPNOTSUPP, ENOTCONN, ETIMEDOUT, ESTALE, EDQUOT, EUCLEAN
    };
    QSet<QString> reasons;
    const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t(0));
    for (const int error : errors)
        reasons.insert(QString::fromUtf8(strerror_l(error, english)));
    freelocale(english);
    const char* const texts[] = {
        // Qt's and the dynamic loader's
        "Unknown error",
        "Unknown error %1",
        "file to open is a directory",
        "%1: cannot open shared object file: %2",
        // MuPDF's and zlib's
        "no objects found",
        "cannot tell in file",
        "cannot seek in file",
        "cannot find startxref",
        "startxref too large",
        "cannot find xref marker",
        "cannot recognize xref format",
        "malformed xref table",
        "xref has too many entries",
        "expected trailer marker",
        "expected trailer dictionary",
        "found xref was empty",
        "object out of range (%1 0 R); xref size %2",
        "cannot find object in xref (%1 0 R)",
        "cannot parse object (%1 0 R)",
        "cannot load object stream containing object (%1 0 R)",
        "corrupt object stream (%1 0 R)",
        "object (%1 0 R) was not found in its object stream",
        "cannot load object (%1 0 R) into cache",
        "syntax error in object (%1 %2 R)",
        "expected 'obj' keyword (%1 %2 ?)",
        "expected 'endobj' or 'stream' keyword (%1 %2 R)",
        "invalid key in dict",
        "truncated object",
        "read error; treating as end of file",
        "cannot find page tree",
        "cannot find page %1 in page tree",
        "cycle in page tree",
        "non-page object in page tree",
        "malformed page tree",
        "invalid page object",
        "content stream is not a stream (%1 0 R)",
        "cannot open file '%1': %2",
        "premature end of data in flate filter",
        "zlib error: %1",
        "incorrect header check",
        "incorrect data check",
        "invalid block type",
        "invalid encryption key length",
        "invalid encryption method",
        "unknown encryption handler: '%1'",
        "unknown encryption version",
        "unknown crypt revision %1",
        "unknown encryption method: %1",
        "invalid key length: %1",
        "cannot parse crypt filter (%1 0 R)",
        "encryption dictionary missing user password",
        "encryption dictionary missing owner password",
        // poppler's
        "error (%1): %2",
        "error: %1",
        "Unknown compression method in flate stream",
        "Bad block header in flate stream",
        "Bad FCHECK in flate stream",
        "Bad dynamic code table in flate stream",
        "Unterminated string",
        "Couldn't find trailer dictionary",
        "Bad 'Length' attribute in stream",
    };
    for (const char* text : texts)
        reasons.insert(QString::fromUtf8(text));
    return reasons;
}

// The file's pairs, "English","translation", by English phrase: the
// phrases translated. A line of one quoted phrase keeps it in English, as
// the program adds it, and is no translation.
QHash<QString, QString> translatedPhrases(const QByteArray& bytes)
{
    QHash<QString, QString> pairs;
    for (QString line : QString::fromUtf8(bytes).split(u'\n')) {
        line.remove(u'\r');
        const LanguageFileLine read = ParseLanguageFileLine(line);
        if (read.kind == LanguageLineKind::End)
            break;
        if (read.kind == LanguageLineKind::Pair && !pairs.contains(read.english))
            pairs.insert(read.english, read.translation);
    }
    return pairs;
}

// The placeholders of a template, each once, in order of their numbers.
QStringList placeholders(const QString& text)
{
    static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

} // namespace

class TestLanguageFiles : public QObject
{
    Q_OBJECT
private slots:
    void eachFileHoldsEveryPhrase_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << "German";
        QTest::newRow("French") << "French";
        QTest::newRow("Japanese") << "Japanese";
    }

    void eachFileHoldsEveryPhrase()
    {
        QFETCH(QString, language);
        const QByteArray bytes = testutil::readFile(kSource + QStringLiteral("/data/Languages/") + language
                                                    + QStringLiteral("-'Tessaview'.txt"));
        const int format = LanguageFileFormatOfHead(QByteArrayView(bytes).first(qMin<qsizetype>(4, bytes.size())));
        const LanguageFileContents contents = ReadLanguageFileText(bytes, format);
        QVERIFY(contents.ok);
        QCOMPARE(contents.notes.size(), 0);

        const QSet<QString> phrases = programPhrases();
        const QSet<QString> reasons = libraryReasons() + systemReasons();
        // The scans find the phrases they must: a broken pattern finds none.
        for (const char* phrase : {"Missing required or invalid command line argument(s)", "Unable to save output file.",
                                   "cannot have a wildcard (*) for this special process", "[5] Rich Text Format (RTF)",
                                   "bad escape sequence", "1 minute", "minutes", "\"%1\" names page 0; pages count from 1",
                                   "it names no page", "Unable to create %1: %2", "Path Not Found."})
            QVERIFY2(phrases.contains(QString::fromUtf8(phrase)), phrase);
        for (const char* reason : {"page %1 cannot be loaded: %2", "the document has no pages", "not a regular file",
                                   "The office hung while %1 and was stopped after the time limit of %2 seconds.",
                                   "Unable to save %1 as %2: %3", "The module %1 cannot be loaded: %2",
                                   "No such file or directory", "Is a directory", "no objects found"})
            QVERIFY2(reasons.contains(QString::fromUtf8(reason)), reason);
        // ... and nothing that no user reads.
        for (const char* unread : {"missing closing parenthesis", "pdf deadlines", "MS Word 97"})
            QVERIFY2(!reasons.contains(QString::fromUtf8(unread)), unread);

        const QHash<QString, QString> translated = translatedPhrases(bytes);
        QStringList missing;
        for (const QString& phrase : phrases + reasons)
            if (!translated.contains(phrase))
                missing << phrase;
        missing.sort();
        for (const QString& phrase : std::as_const(missing))
            qWarning("not translated: \"%s\"", qPrintable(phrase));
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QString::number(missing.size()) + QStringLiteral(" texts the program shows, named above, that data/Languages/")
                            + language
                            + QStringLiteral("-'Tessaview'.txt does not translate: add a line \"English\",\"translation\" "
                                             "for each, in every language file; a template keeps its %1, %2, ...")));

        // A translation keeps every part its template fills in.
        QStringList lost;
        for (auto it = translated.cbegin(); it != translated.cend(); ++it)
            if (placeholders(it.key()) != placeholders(it.value()))
                lost << it.key() + QStringLiteral(" -> ") + it.value();
        QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("translations that drop or add a %1, %2, ...: ")
                                            + lost.join(QStringLiteral(" | "))));

        // Every file lists the same phrases, so none is forgotten in one.
        const QByteArray german = testutil::readFile(kSource + QStringLiteral("/data/Languages/German-'Tessaview'.txt"));
        const QList<QString> germanPhrases = ReadLanguageFileText(german, 0).translations.keys();
        QCOMPARE(QSet<QString>(contents.translations.keyBegin(), contents.translations.keyEnd()),
                 QSet<QString>(germanPhrases.begin(), germanPhrases.end()));
    }
};

QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "test_language_files.moc"
