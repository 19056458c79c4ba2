// Whole documents moved between text controls, and plain paragraphs put
// before a document: what an append is made of.
//
// A whole document travels as a copy in the office's own format and goes
// in with the office's own "insert a document", which keeps what a piece
// copied through the clipboard loses (the tables the text starts with,
// section breaks, comments). That insert joins the document's first
// paragraph with the paragraph it goes into, and its last with the rest
// of that paragraph, mixing their forms (and merging a list there with a
// list it starts with). So a copy that starts or ends with a paragraph
// gets an empty paragraph there as a frame, the place it goes into is
// marked, and the frames, joined with what they met, are taken out again
// afterwards. The office's own objects of paragraphs it was handed
// (insertTextContentBefore) are not used: while one lives, the office
// gives it out for its paragraph, and it can no longer be used.
#include "textcontrol/TextControlPrivate.h"

#include <com/sun/star/beans/XMultiPropertyStates.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>

#include <QUrl>
#include <QUuid>

using css::beans::XPropertySet;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace {

Reference<css::text::XTextRange> Range(const Reference<css::text::XTextCursor>& cursor)
{
    return Reference<css::text::XTextRange>(cursor.get());
}

rtl::OUString FileUrlOf(const QString& path)
{
    return toOUString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

std::vector<css::beans::PropertyValue> OwnFormat()
{
    return {makeProperty("FilterName", Any(rtl::OUString("writer8")))};
}

// What starts a page at a paragraph or table: its break and page style.
struct PageStart
{
    css::style::BreakType breakType = css::style::BreakType_NONE;
    rtl::OUString pageStyle;
    Any pageNumber;

    bool isEmpty() const { return breakType == css::style::BreakType_NONE && pageStyle.isEmpty(); }
    bool operator==(const PageStart& other) const
    {
        return breakType == other.breakType && pageStyle == other.pageStyle && pageNumber == other.pageNumber;
    }
};

PageStart PageStartOf(const Reference<XPropertySet>& element)
{
    PageStart start;
    element->getPropertyValue("BreakType") >>= start.breakType;
    element->getPropertyValue("PageDescName") >>= start.pageStyle;
    if (!start.pageStyle.isEmpty())
        start.pageNumber = element->getPropertyValue("PageNumberOffset");
    return start;
}

// Gives the element `start`; an element that has it already is left as it
// is, without settings of its own that say so.
void SetPageStart(const Reference<XPropertySet>& element, const PageStart& start)
{
    if (PageStartOf(element) == start)
        return;
    // An empty page style takes the one there off.
    element->setPropertyValue("PageDescName", Any(start.pageStyle));
    if (!start.pageStyle.isEmpty() && start.pageNumber.hasValue())
        element->setPropertyValue("PageNumberOffset", start.pageNumber);
    element->setPropertyValue("BreakType", Any(start.breakType));
}

// Makes the paragraph of `cursor` (which covers its text) one of the
// document's plain form: default paragraph style, no list, no paragraph or
// character formatting of its own. Its page start is left as it is.
void MakePlain(const Reference<css::text::XTextCursor>& cursor)
{
    const Reference<XPropertySet> properties(cursor, UNO_QUERY_THROW);
    const PageStart kept = PageStartOf(properties);
    Reference<css::beans::XMultiPropertyStates>(cursor, UNO_QUERY_THROW)->setAllPropertiesToDefault();
    properties->setPropertyValue("ParaStyleName", Any(rtl::OUString("Standard")));
    // The reset leaves a list the paragraph is in; no list style takes it out.
    properties->setPropertyValue("NumberingStyleName", Any(rtl::OUString()));
    if (!kept.isEmpty())
        SetPageStart(properties, kept);
}

// The paragraph that `range` starts in, as a text content.
Reference<css::text::XTextContent> ParagraphAt(const Reference<css::text::XTextRange>& range)
{
    const Reference<css::container::XEnumeration> paragraphs =
        Reference<css::container::XEnumerationAccess>(range, UNO_QUERY_THROW)->createEnumeration();
    return Reference<css::text::XTextContent>(paragraphs->nextElement(), UNO_QUERY_THROW);
}

// The whole paragraph of the cursor, as the text's enumeration gives it.
Reference<css::text::XTextContent> WholeParagraphAt(const Reference<css::text::XTextCursor>& cursor)
{
    const Reference<css::text::XTextCursor> whole = cursor->getText()->createTextCursorByRange(cursor->getStart());
    const Reference<css::text::XParagraphCursor> paragraph(whole, UNO_QUERY_THROW);
    paragraph->gotoStartOfParagraph(false);
    paragraph->gotoEndOfParagraph(true);
    return ParagraphAt(Range(whole));
}

void InsertBookmark(const Reference<css::lang::XComponent>& model, const Reference<css::text::XTextCursor>& at,
                    const QString& name)
{
    Reference<css::text::XTextContent> mark(
        Reference<css::lang::XMultiServiceFactory>(model, UNO_QUERY_THROW)->createInstance("com.sun.star.text.Bookmark"),
        UNO_QUERY_THROW);
    Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(toOUString(name));
    at->getText()->insertTextContent(Range(at), mark, false);
}

// The element of that name, which the office was to put in with the
// document.
Reference<css::uno::XInterface> Named(const Reference<css::container::XNameAccess>& elements, const QString& name)
{
    if (!elements->hasByName(toOUString(name)))
        throw css::uno::RuntimeException("The office did not put the document in whole.");
    return Reference<css::uno::XInterface>(elements->getByName(toOUString(name)), UNO_QUERY_THROW);
}

Reference<css::text::XTextContent> Bookmark(const Reference<css::lang::XComponent>& model, const QString& name)
{
    return Reference<css::text::XTextContent>(
        Named(Reference<css::text::XBookmarksSupplier>(model, UNO_QUERY_THROW)->getBookmarks(), name), UNO_QUERY_THROW);
}

Reference<css::container::XNameAccess> Tables(const Reference<css::lang::XComponent>& model)
{
    return Reference<css::text::XTextTablesSupplier>(model, UNO_QUERY_THROW)->getTextTables();
}

// `wanted` when no element of `names` has that name yet, else the first
// free name of `prefix` and a number: the office's way of naming tables
// ("Table3") and the page styles of sections ("Converted2").
rtl::OUString FreeName(const Reference<css::container::XNameAccess>& names, const QString& wanted, const QString& prefix)
{
    QString free = wanted;
    for (int n = 1; names->hasByName(toOUString(free)); ++n)
        free = prefix + QString::number(n);
    return toOUString(free);
}

Reference<css::container::XNameAccess> Styles(const Reference<css::lang::XComponent>& model, const char* family)
{
    return Reference<css::container::XNameAccess>(
        Reference<css::style::XStyleFamiliesSupplier>(model, UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName(rtl::OUString::createFromAscii(family)),
        UNO_QUERY_THROW);
}

// The styles of a document that go by names of their own while it is put
// into another: where both have a style of a name, the office gives the
// document's paragraphs the other's (a page style's size and margins, a
// list style's numbers, and the list itself, which the document's list
// would then continue). Each family with the prefix of the names the
// office itself gives such styles.
struct OwnStyleFamily
{
    const char* family;
    const char* tag;
    const char* prefix;
};
constexpr OwnStyleFamily kOwnStyleFamilies[] = {
    {"PageStyles", "page", "Converted"},   // the page styles of sections
    {"NumberingStyles", "list", "WWNum"},  // the lists of documents the office imported
};

void SetStyleName(const Reference<css::container::XNameAccess>& styles, const QString& name, const rtl::OUString& to)
{
    Reference<css::container::XNamed>(styles->getByName(toOUString(name)), UNO_QUERY_THROW)->setName(to);
}

void Dispose(const Reference<css::uno::XInterface>& object)
{
    Reference<css::lang::XComponent>(object, UNO_QUERY_THROW)->dispose();
}

// Takes out a paragraph of the frame; the last paragraph of a text stays.
void RemoveParagraph(const Reference<css::text::XTextContent>& paragraph)
{
    try {
        Dispose(paragraph);
    } catch (const css::uno::RuntimeException&) {
        // The one paragraph a text must keep.
    }
}

// Puts a new empty paragraph before the first paragraph or table of the
// main text and returns a cursor in it. The page start of the first moves
// to the new one when `movePageStart`, and stays where it is otherwise.
Reference<css::text::XTextCursor> NewFirstParagraph(const Reference<css::lang::XComponent>& model, bool movePageStart)
{
    const Reference<css::text::XText> text = MainText(model);
    const MainTextStart start = FindMainTextStart(model);
    if (!start.tables.empty()) {
        // The new paragraph starts the text now, where the office's own
        // cursor starts.
        NewParagraphBeside(model, start.tables.front(), false);
        const Reference<css::text::XTextCursor> cursor = text->createTextCursor();
        cursor->gotoStart(false);
        if (movePageStart) {
            const Reference<XPropertySet> table(start.tables.front(), UNO_QUERY_THROW);
            const PageStart first = PageStartOf(table);
            if (!first.isEmpty()) {
                SetPageStart(Reference<XPropertySet>(cursor, UNO_QUERY_THROW), first);
                SetPageStart(table, PageStart());
            }
        }
        return cursor;
    }
    // A paragraph split at its start: the new one before it takes its
    // settings, its page start among them.
    Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(start.paragraph->getStart());
    text->insertControlCharacter(Range(cursor), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    const Reference<XPropertySet> first(text->createTextCursorByRange(Range(cursor)), UNO_QUERY_THROW);
    cursor->goLeft(1, false);
    const Reference<XPropertySet> added(cursor, UNO_QUERY_THROW);
    if (!movePageStart) {
        const PageStart page = PageStartOf(added);
        if (!page.isEmpty()) {
            SetPageStart(first, page);
            SetPageStart(added, PageStart());
        }
    }
    return cursor;
}

} // namespace

TextControlData CopyWholeDocument(UnoTextControl::Private& p, OfficeDocument& doc)
{
    auto piece = std::make_shared<TextControlData::Private>();
    piece->document = std::make_unique<OfficeSaveFolder>();
    QString error;
    if (!piece->document->create(QStringLiteral("document.odt"), error))
        p.raise(kErrFileAccess, error);
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    piece->firstMark = QStringLiteral("tessaview-first-") + id;
    piece->endMark = QStringLiteral("tessaview-end-") + id;
    p.run(doc, QStringLiteral("copying the document"), [&](const Reference<css::lang::XComponent>& model) {
        const Reference<css::text::XText> text = MainText(model);
        // A table the text starts with is found again by a name of its
        // own; a paragraph by a bookmark.
        const MainTextStart start = FindMainTextStart(model);
        Reference<css::container::XNamed> firstTable;
        if (!start.tables.empty()) {
            firstTable.set(start.tables.front(), UNO_QUERY_THROW);
            piece->firstTableName = toQString(firstTable->getName());
            firstTable->setName(toOUString(piece->firstMark));
        }
        // Its own styles go by names of their own.
        for (const OwnStyleFamily& family : kOwnStyleFamilies) {
            const Reference<css::container::XNameAccess> styles = Styles(model, family.family);
            const auto styleNames = styles->getElementNames();
            for (const rtl::OUString& name : styleNames) {
                const Reference<css::style::XStyle> style(styles->getByName(name), UNO_QUERY_THROW);
                if (!style->isUserDefined())
                    continue;
                const QString unique = QStringLiteral("tessaview-%1-%2-%3")
                                           .arg(QLatin1String(family.tag), id)
                                           .arg(piece->ownStyles.size());
                SetStyleName(styles, toQString(name), toOUString(unique));
                piece->ownStyles.push_back({family.family, family.prefix, unique, toQString(name)});
            }
        }
        // The frame before, when the text starts with a paragraph: a table
        // it starts with stays apart from the paragraph it goes into
        // anyway.
        Reference<css::text::XTextContent> beforeParagraph;
        if (!firstTable.is()) {
            // The frame holds the mark: one at the start of the first
            // paragraph itself is lost in the insert when a comment's words
            // start there too.
            const Reference<css::text::XTextCursor> before = NewFirstParagraph(model, false);
            beforeParagraph = ParagraphAt(Range(before));
            MakePlain(before);
            InsertBookmark(model, before, piece->firstMark);
        }
        // The frame after, when the text ends with a paragraph; after a
        // table that ends it, the rest of the paragraph it goes into
        // stays as a paragraph of its own anyway. (No cursor of the office
        // may stand in a text of nothing but tables.)
        Reference<css::text::XTextContent> afterParagraph;
        if (start.paragraph.is()) {
            const Reference<css::text::XTextCursor> after = text->createTextCursor();
            after->gotoEnd(false);
            if (!Reference<XPropertySet>(after, UNO_QUERY_THROW)->getPropertyValue("TextTable").hasValue()) {
                // A paragraph of its own after the last, not one split off
                // its end: that would take what is anchored there (a text
                // box at the end of an empty paragraph) along.
                text->insertControlCharacter(Range(after), css::text::ControlCharacter::APPEND_PARAGRAPH, false);
                after->gotoEnd(false);
                afterParagraph = ParagraphAt(Range(after));
                MakePlain(after);
                InsertBookmark(model, after, piece->endMark);
            }
        }
        if (!afterParagraph.is())
            piece->endMark.clear();

        Reference<css::frame::XStorable>(model, UNO_QUERY_THROW)
            ->storeToURL(FileUrlOf(piece->document->file()), toSequence(OwnFormat()));

        // The document as it was.
        for (const TextControlData::Private::OwnStyle& style : piece->ownStyles)
            SetStyleName(Styles(model, style.family), style.unique, toOUString(style.name));
        if (firstTable.is()) {
            firstTable->setName(toOUString(piece->firstTableName));
        } else {
            Dispose(Bookmark(model, piece->firstMark));
            Dispose(beforeParagraph);
        }
        if (afterParagraph.is()) {
            Dispose(Bookmark(model, piece->endMark));
            Dispose(afterParagraph);
        }
    });
    p.textChanged();
    TextControlData data;
    data.d = piece;
    return data;
}

int InsertWholeDocument(UnoTextControl::Private& p, OfficeDocument& doc, const TextControlData& data)
{
    int following = 0;
    p.run(doc, QStringLiteral("inserting a document"), [&](const Reference<css::lang::XComponent>& model) {
        const Reference<css::text::XText> text = MainText(model);
        Reference<css::text::XTextCursor> cursor = p.selectionCursor(model);
        cursor->setString(rtl::OUString());
        cursor->collapseToEnd();
        // What follows the caret, to find the caret again after the insert.
        const Reference<css::text::XTextCursor> rest = text->createTextCursorByRange(Range(cursor));
        rest->gotoEnd(true);
        const int restLength = static_cast<int>(rest->getString().getLength());

        // An empty paragraph of its own where the caret stands: the
        // caret's own when it is empty and holds nothing (an object
        // anchored there would go with it), else a new one.
        Reference<css::text::XParagraphCursor> paragraph(cursor, UNO_QUERY_THROW);
        if (!paragraph->isStartOfParagraph()
            || (paragraph->isEndOfParagraph() && !HoldsNothingButText(WholeParagraphAt(cursor))))
            EndParagraphAt(text, cursor);
        int splitBefore = 0;
        if (!paragraph->isEndOfParagraph()) {
            text->insertControlCharacter(Range(cursor), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            cursor->goLeft(1, false);
            splitBefore = 1;
        }
        const Reference<XPropertySet> place(cursor, UNO_QUERY_THROW);
        const PageStart placeStart = PageStartOf(place);
        MakePlain(cursor);
        SetPageStart(place, PageStart());
        // A marked paragraph before it, to find the paragraph again that
        // the insert leaves before the document (the insert splits it
        // off the front of this one).
        text->insertControlCharacter(Range(cursor), css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        const QString startMark = QStringLiteral("tessaview-start-") + QUuid::createUuid().toString(QUuid::Id128);
        const Reference<css::text::XTextCursor> marked = text->createTextCursorByRange(Range(cursor));
        marked->goLeft(1, false);
        InsertBookmark(model, marked, startMark);

        Reference<css::document::XDocumentInsertable>(cursor, UNO_QUERY_THROW)
            ->insertDocumentFromURL(FileUrlOf(data.d->document->file()), toSequence(OwnFormat()));

        const Reference<css::text::XTextContent> mark = Bookmark(model, startMark);
        const Reference<css::text::XTextCursor> afterMark = text->createTextCursorByRange(mark->getAnchor());
        const Reference<css::text::XTextContent> markParagraph = ParagraphAt(Range(afterMark));
        Dispose(mark);
        if (!Reference<css::text::XParagraphCursor>(afterMark, UNO_QUERY_THROW)->gotoNextParagraph(false))
            throw css::uno::RuntimeException("The office did not put the document in whole.");
        const Reference<css::text::XTextContent> before = ParagraphAt(Range(afterMark));
        Reference<css::text::XTextContent> after;
        if (!data.d->endMark.isEmpty()) {
            const Reference<css::text::XTextContent> endMark = Bookmark(model, data.d->endMark);
            after = ParagraphAt(endMark->getAnchor());
            Dispose(endMark);
        }
        Reference<XPropertySet> first;
        if (data.d->firstTableName.isNull()) {
            // The paragraph after the frame that holds the mark.
            const Reference<css::text::XTextContent> firstMark = Bookmark(model, data.d->firstMark);
            const Reference<css::text::XTextCursor> firstAt = text->createTextCursorByRange(firstMark->getAnchor());
            Dispose(firstMark);
            if (!Reference<css::text::XParagraphCursor>(firstAt, UNO_QUERY_THROW)->gotoNextParagraph(false))
                throw css::uno::RuntimeException("The office did not put the document in whole.");
            first.set(firstAt, UNO_QUERY_THROW);
        } else {
            first.set(Named(Tables(model), data.d->firstMark), UNO_QUERY_THROW);
            Reference<css::container::XNamed>(first, UNO_QUERY_THROW)
                ->setName(FreeName(Tables(model), data.d->firstTableName, QStringLiteral("Table")));
        }

        for (const TextControlData::Private::OwnStyle& style : data.d->ownStyles) {
            const Reference<css::container::XNameAccess> styles = Styles(model, style.family);
            if (styles->hasByName(toOUString(style.unique)))
                SetStyleName(styles, style.unique, FreeName(styles, style.name, QLatin1String(style.prefix)));
        }

        // The frames go first: a paragraph taken out before a table
        // leaves the table the page start it had itself.
        const PageStart own = PageStartOf(first);
        RemoveParagraph(markParagraph);
        RemoveParagraph(before);
        if (after.is())
            RemoveParagraph(after);
        // The document starts in the page style where it lands; a page
        // break of the place it took, or its own, starts its first page.
        PageStart firstStart = placeStart;
        if (firstStart.breakType == css::style::BreakType_NONE)
            firstStart.breakType = own.breakType;
        SetPageStart(first, firstStart);

        if (restLength > 0)
            following = restLength + splitBefore;
    });
    return following;
}

void UnoTextControl::InsertPlainParagraphAtStart(const QString& value)
{
    OfficeDocument& doc = d->document();
    d->run(doc, QStringLiteral("putting in a paragraph"), [&](const Reference<css::lang::XComponent>& model) {
        const Reference<css::text::XText> text = MainText(model);
        const Reference<css::text::XTextCursor> cursor = NewFirstParagraph(model, true);
        InsertLines(text, cursor, value);
        // Each line a paragraph of the plain form.
        const Reference<css::text::XTextCursor> lines = text->createTextCursorByRange(Range(cursor));
        Reference<css::text::XParagraphCursor> paragraphs(lines, UNO_QUERY_THROW);
        paragraphs->gotoEndOfParagraph(false);
        paragraphs->gotoStartOfParagraph(true);
        for (qsizetype i = 1; i < TextLines(value).size(); ++i)
            paragraphs->gotoPreviousParagraph(true);
        MakePlain(lines);
    });
    d->selStart = 0;
    d->selLength = 0;
    d->documentChanged();
}
