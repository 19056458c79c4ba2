// Language files as bytes: the line rules, the encodings, and a phrase
// added in the file's own encoding.
#include "core/LanguageFile.h"
#include "TestUtil.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray utf16(const QString& text, bool mark = true)
{
    QStringEncoder encoder(QStringConverter::Utf16LE);
    return (mark ? QByteArray("\xFF\xFE", 2) : QByteArray()) + QByteArray(encoder.encode(text));
}

// Returns the literal's bytes unconverted, up to its first NUL, so the \x escapes stand as single
// Windows-1252 bytes rather than being turned into UTF-8.
QByteArray cp1252(const char* text)
{
    return QByteArray(text);
}

} // namespace

// QTest::addColumn and QFETCH need these enum types registered as metatypes.
Q_DECLARE_METATYPE(LanguageLineKind)
Q_DECLARE_METATYPE(TextFileEncoding)

class TestLanguageFile : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Each row is one line, with its breaks already removed. It gives the kind expected, plus the
    // English and translation, which are checked only for Pair and Kept rows.
    void linesToDictionary_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<LanguageLineKind>("kind");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("translation");
        using K = LanguageLineKind;
        QTest::newRow("pair") << "\"Error\",\"Fehler\"" << K::Pair << "Error" << "Fehler";
        QTest::newRow("kept") << "\"x\"" << K::Kept << "x" << "x";
        // Only the first two pieces count; the third is dropped and the line is still a Pair.
        QTest::newRow("three pieces") << "\"a\",\"b\",\"c\"" << K::Pair << "a" << "b";
        QTest::newRow("blanks belong to the phrase") << "\" Percent \",\"  Prozent \"" << K::Pair << " Percent "
                                                     << "  Prozent ";
        QTest::newRow("quotes inside stay") << "\"Say \"hi\"\",\"Sag \"hallo\"\"" << K::Pair << "Say \"hi\""
                                            << "Sag \"hallo\"";
        QTest::newRow("one-character translation") << "\"a\",\"b\"" << K::Pair << "a" << "b";
        // An empty translation is no translation, so the line is Kept and the English stands for
        // itself.
        QTest::newRow("empty translation keeps English") << "\"a\",\"\"" << K::Kept << "a" << "a";
        QTest::newRow("separator at the end") << "\"a\",\"" << K::Kept << "a" << "a";
        QTest::newRow("empty middle piece") << "\"a\",\"\",\"c\"" << K::Kept << "a" << "a";
        // A leading "! makes the whole line a comment, even with a "," separator inside it.
        QTest::newRow("comment") << "\"! a note, with \",\" inside" << K::Comment << "" << "";
        QTest::newRow("end") << "\"**** end" << K::End << "" << "";
        QTest::newRow("empty") << "" << K::Blank << "" << "";
        QTest::newRow("spaces") << "   " << K::Blank << "" << "";
        QTest::newRow("tab") << "\t" << K::Blank << "" << "";
        QTest::newRow("one quote") << "\"" << K::Skipped << "" << "";
        QTest::newRow("no closing quote") << "\"Error\",\"Fehler" << K::Skipped << "" << "";
        // Blanks outside the quotes are not trimmed; they make the line Skipped.
        QTest::newRow("blank before the quote") << " \"Error\"" << K::Skipped << "" << "";
        QTest::newRow("blank after the quote") << "\"Error\" " << K::Skipped << "" << "";
        QTest::newRow("no English phrase") << "\"\",\"x\"" << K::Skipped << "" << "";
        QTest::newRow("only the separator") << "\",\"" << K::Skipped << "" << "";
        QTest::newRow("empty kept phrase") << "\"\"" << K::Skipped << "" << "";
        // The limit counts the whole line, quotes included: kMaxLanguageFileLine x's plus two
        // quotes is two characters over, so the line is skipped.
        QTest::newRow("too long") << u'"' + QString(kMaxLanguageFileLine, u'x') + u'"' << K::Skipped << "" << "";
        // kMaxLanguageFileLine - 2 x's plus two quotes is exactly kMaxLanguageFileLine characters
        // long, and that is still read.
        QTest::newRow("longest") << u'"' + QString(kMaxLanguageFileLine - 2, u'x') + u'"' << K::Kept
                                 << QString(kMaxLanguageFileLine - 2, u'x') << QString(kMaxLanguageFileLine - 2, u'x');
    }

    void linesToDictionary()
    {
        QFETCH(QString, line);
        QFETCH(LanguageLineKind, kind);
        QFETCH(QString, english);
        QFETCH(QString, translation);
        const LanguageFileLine read = ParseLanguageFileLine(line);
        QCOMPARE(read.kind, kind);
        // A Skipped line must carry a problem text, and no other kind may carry one; the two sides
        // of the comparison must agree.
        QCOMPARE(read.problem != nullptr, kind == LanguageLineKind::Skipped);
        if (kind == LanguageLineKind::Pair || kind == LanguageLineKind::Kept) {
            QCOMPARE(read.english, english);
            QCOMPARE(read.translation, translation);
        }
    }

    // The format the first character gives, and the text read in it.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<TextFileEncoding>("encoding");
        QTest::addColumn<QString>("translation"); // of "Size"
        using E = TextFileEncoding;
        // The literal is split before "e" because a \x escape would otherwise swallow the
        // following hex digit e.
        const QByteArray pair = "\"Size\",\"Gr\xC3\xB6\xC3\x9F" "e\"\r\n";
        // The format column is what LanguageFileFormatOfHead gives for at most the first four
        // bytes: 0 for 8-bit heads, -1 for a UTF-16LE mark, 99 for heads it refuses.
        QTest::newRow("UTF-8") << pair << 0 << true << E::Utf8 << "Größe";
        QTest::newRow("UTF-8 with its mark") << QByteArray("\xEF\xBB\xBF") + pair << 0 << true << E::Utf8 << "Größe";
        // These bytes are not valid UTF-8, so the file is read as Windows-1252, where \x80 is
        // expected to give €.
        QTest::newRow("Windows-1252") << cp1252("\"Size\",\"Gr\xF6\xDF" "e \x80\"\r\n") << 0 << true << E::Windows1252
                                      << "Größe €";
        QTest::newRow("UTF-16 with its mark") << utf16("\"Size\",\"Größe\"\r\n") << -1 << true << E::Utf16LE << "Größe";
        // Without the mark, the head passes as 8-bit (0), yet the whole text is still refused, as
        // is the row with a later NUL byte.
        QTest::newRow("UTF-16 without its mark") << utf16("\"Size\",\"Größe\"\r\n", false) << 0 << false << E::Utf8 << "";
        // With one byte chopped, the mark still gives -1 at the head, but the odd byte count makes
        // the read fail.
        QTest::newRow("UTF-16 cut short") << utf16("\"Size\",\"Größe\"\r\n").chopped(1) << -1 << false << E::Utf8 << "";
        QTest::newRow("UTF-16 big-endian") << QByteArray("\xFE\xFF\0\"", 4) << 99 << false << E::Utf8 << "";
        QTest::newRow("first line without a quote") << QByteArray("Size,Größe\r\n\"a\"\r\n") << 99 << false << E::Utf8 << "";
        // The head " \r\n\"" does not open with a quote, so a blank first line is refused just
        // like a missing quote.
        QTest::newRow("blank first line") << QByteArray(" \r\n\"Size\"\r\n") << 99 << false << E::Utf8 << "";
        QTest::newRow("empty") << QByteArray() << 99 << false << E::Utf8 << "";
        QTest::newRow("a NUL byte further on") << QByteArray("\"a\"\r\n\"Size\",\"x") + '\0' + "y\"\r\n" << 0 << false
                                               << E::Utf8 << "";
    }

    void encodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(bool, ok);
        QFETCH(TextFileEncoding, encoding);
        QFETCH(QString, translation);
        // Capping at the byte count keeps the view in range for the empty row, whose head is zero
        // bytes long.
        QCOMPARE(LanguageFileFormatOfHead(QByteArrayView(bytes).first(qMin<qsizetype>(4, bytes.size()))), format);
        // The head's format is passed on, as a caller would pass it, even where the head refused
        // the bytes.
        const LanguageFileContents contents = ReadLanguageFileText(bytes, format);
        QCOMPARE(contents.ok, ok);
        // The encoding and the translation of "Size" mean something only when the read succeeded.
        if (ok) {
            QCOMPARE(contents.encoding, encoding);
            QCOMPARE(contents.translations.value(QStringLiteral("Size")), translation);
        }
    }

    void wholeFile()
    {
        const QByteArray bytes = "\"! comment\r\n"
                                 "\"a\",\"A\"\n"          // LF alone ends a line too
                                 "\"a\",\"second\"\r\n"   // the first occurrence wins
                                 "\r\n"
                                 "broken\r\n"
                                 "\"b\r\"\r\n"            // every CR goes
                                 "\"c\"\r\n"
                                 "\"**** the end\r\n"
                                 "\"d\",\"D\"\r\n";
        const LanguageFileContents contents = ReadLanguageFileText(bytes, 0);
        QVERIFY(contents.ok);
        // d is absent because it comes after the end line, and a keeps "A" from its first line.
        QCOMPARE(contents.translations, (QHash<QString, QString>{{"a", "A"}, {"b", "b"}, {"c", "c"}}));
        QCOMPARE(contents.notes.size(), 1);
        QCOMPARE(contents.notes[0].line, 5);
        QCOMPARE(QString::fromLatin1(contents.notes[0].problem),
                 QStringLiteral("The line does not begin and end with a double quote."));
    }

    // Only a phrase that reads back as itself is ever written.
    void phrasesALineCanHold_data()
    {
        // Each row asks whether the phrase, written as a kept line, would read back as itself.
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<bool>("can");
        QTest::newRow("plain") << "Unable to save output file." << true;
        QTest::newRow("blanks around") << " Percent Complete " << true;
        QTest::newRow("quotes inside") << "Say \"hi\"" << true;
        QTest::newRow("Japanese") << "日本語" << true;
        QTest::newRow("CR") << "a\rb" << false;
        QTest::newRow("LF") << "a\nb" << false;
        QTest::newRow("CR LF at the end") << "a\r\n" << false;
        // A "," inside the phrase would split the line into two pieces, turning a kept phrase into
        // a Pair.
        QTest::newRow("separator") << "a\",\"b" << false;
        QTest::newRow("separator with the opening quote") << ",\"b" << false;
        QTest::newRow("separator with the closing quote") << "a\"," << false;
        // A leading ! or **** would make the written line read back as a comment or the end line.
        QTest::newRow("read as a comment") << "!important" << false;
        QTest::newRow("read as the end") << "**** stars" << false;
        QTest::newRow("blank") << "   " << false;
        // kMaxLanguageFileLine characters plus the two quotes go past the line limit seen in
        // linesToDictionary_data.
        QTest::newRow("too long") << QString(kMaxLanguageFileLine, u'x') << false;
    }

    void phrasesALineCanHold()
    {
        QFETCH(QString, phrase);
        QFETCH(bool, can);
        QCOMPARE(CanAddToLanguageFile(phrase), can);
    }

    // A phrase goes at the end on a line of its own, or before the end line,
    // whose later lines are never read.
    void phraseGoesWhereItIsRead_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<TextFileEncoding>("encoding");
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QByteArray>("after");
        using E = TextFileEncoding;
        // The last line lacks a break, so one is added before the new line; otherwise "b" would
        // join the "a" line.
        QTest::newRow("last line without its break") << QByteArray("\"a\"") << E::Utf8 << "b"
                                                     << QByteArray("\"a\"\r\n\"b\"\r\n");
        QTest::newRow("UTF-16 last line without its break") << utf16("\"a\"") << E::Utf16LE << "b"
                                                           << utf16("\"a\"\r\n\"b\"\r\n");
        // The phrase goes just before the end line, and every line after the end line is kept byte
        // for byte.
        QTest::newRow("before the end line") << QByteArray("\"a\"\r\n\"**** end\r\n\"x\",\"y\"\r\n") << E::Utf8 << "b"
                                             << QByteArray("\"a\"\r\n\"b\"\r\n\"**** end\r\n\"x\",\"y\"\r\n");
        QTest::newRow("UTF-16 before the end line") << utf16("\"a\"\r\n\"****\r\n") << E::Utf16LE << "b"
                                                   << utf16("\"a\"\r\n\"b\"\r\n\"****\r\n");
        // With the end line first, the new line goes after the UTF-8 mark but before the end line.
        QTest::newRow("end line first, after the mark") << QByteArray("\xEF\xBB\xBF\"****\r\n") << E::Utf8 << "b"
                                                       << QByteArray("\xEF\xBB\xBF\"b\"\r\n\"****\r\n");
    }

    void phraseGoesWhereItIsRead()
    {
        QFETCH(QByteArray, before);
        QFETCH(TextFileEncoding, encoding);
        QFETCH(QString, phrase);
        QFETCH(QByteArray, after);
        // Every row uses the same path in m_dir, and its before bytes are written there first.
        const QString path = m_dir.filePath(QStringLiteral("German-'Tessaview'.txt"));
        QVERIFY(testutil::writeFile(path, before));
        QVERIFY(AddLineToLanguageFile(path, phrase, encoding));
        QCOMPARE(testutil::readFile(path), after);
        // -1 for UTF-16LE and 0 otherwise are the formats the heads give in encodings_data.
        const int format = encoding == TextFileEncoding::Utf16LE ? -1 : 0;
        // The added line is kept in English, so the phrase must map to itself.
        QCOMPARE(ReadLanguageFileText(after, format).translations.value(phrase), phrase);
    }

    // A phrase that another run added since this one read the file is not
    // added again; one after the end line, which is never read, is. The
    // lock that keeps runs apart leaves nothing behind.
    void phraseAddedOnce_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<TextFileEncoding>("encoding");
        QTest::addColumn<QByteArray>("after");
        using E = TextFileEncoding;
        // The first call finds b already present and writes nothing; the second does the same.
        QTest::newRow("kept in English") << QByteArray("\"a\"\r\n\"b\"\r\n") << E::Utf8 << QByteArray("\"a\"\r\n\"b\"\r\n");
        // A translated b counts as present too, so even the unbroken last line "a" is left
        // untouched.
        QTest::newRow("translated") << QByteArray("\"b\",\"B\"\r\n\"a\"") << E::Utf8 << QByteArray("\"b\",\"B\"\r\n\"a\"");
        QTest::newRow("UTF-16") << utf16("\"b\",\"B\"\r\n") << E::Utf16LE << utf16("\"b\",\"B\"\r\n");
        // The b after the end line is never read, so the first call adds b before the end line and
        // the second call finds it.
        QTest::newRow("only after the end line") << QByteArray("\"a\"\r\n\"****\r\n\"b\"\r\n") << E::Utf8
                                                 << QByteArray("\"a\"\r\n\"b\"\r\n\"****\r\n\"b\"\r\n");
    }

    void phraseAddedOnce()
    {
        QFETCH(QByteArray, before);
        QFETCH(TextFileEncoding, encoding);
        QFETCH(QByteArray, after);
        // Each row gets its own folder, so the listing below sees only this row's file and
        // anything the lock left behind.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("German-'Tessaview'.txt"));
        QVERIFY(testutil::writeFile(path, before));
        QVERIFY(AddLineToLanguageFile(path, QStringLiteral("b"), encoding));
        QVERIFY(AddLineToLanguageFile(path, QStringLiteral("b"), encoding));
        QCOMPARE(testutil::readFile(path), after);
        // Exactly one entry is allowed: the language file, with no leftover lock file.
        QCOMPARE(testutil::folderEntries(folder.path()), QStringList{QStringLiteral("German-'Tessaview'.txt")});
    }

    // A failed write leaves the file as it was.
    void phraseNotAdded_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<TextFileEncoding>("encoding");
        QTest::addColumn<QString>("phrase");
        using E = TextFileEncoding;
        // 日本 has no Windows-1252 bytes, so nothing can be written.
        QTest::newRow("no Windows-1252 byte for it") << cp1252("\"a\",\"\xE4\"\r\n") << E::Windows1252 << "日本";
        // The encoding the caller read no longer matches the file's bytes, and the add is refused.
        QTest::newRow("file now UTF-16") << utf16("\"a\"\r\n") << E::Utf8 << "b";
        QTest::newRow("file now 8-bit") << QByteArray("\"a\"\r\n") << E::Utf16LE << "b";
        QTest::newRow("file now unreadable") << QByteArray("a\r\n") << E::Utf8 << "b";
        QTest::newRow("phrase no line can hold") << QByteArray("\"a\"\r\n") << E::Utf8 << "b\r\nc";
    }

    void phraseNotAdded()
    {
        QFETCH(QByteArray, before);
        QFETCH(TextFileEncoding, encoding);
        QFETCH(QString, phrase);
        // All rows share this path in m_dir; each writes its own before bytes first.
        const QString path = m_dir.filePath(QStringLiteral("refused.txt"));
        QVERIFY(testutil::writeFile(path, before));
        QVERIFY(!AddLineToLanguageFile(path, phrase, encoding));
        // A refused add must leave every byte as it was, not only the phrase unwritten.
        QCOMPARE(testutil::readFile(path), before);
    }

    void missingFileIsNotMadeAnew()
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.txt"));
        QVERIFY(!AddLineToLanguageFile(path, QStringLiteral("b"), TextFileEncoding::Utf8));
        // The refusal must not leave an empty file behind.
        QVERIFY(!QFile::exists(path));
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestLanguageFile)
#include "test_language_file.moc"
