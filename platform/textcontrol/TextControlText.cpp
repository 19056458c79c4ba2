// Plain text, the selection, and formatted pieces of the text control.
#include "textcontrol/TextControlPrivate.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <thread>

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The office's text: one "\n" per paragraph end or line break, and every
// other character as it stands, a CR in a paragraph included. Each counts
// as one position of the document, so positions taken from this text are
// the document's own; folding a CR before a paragraph end into it would
// shift every later position by one.
QString Normalised(const rtl::OUString& text)
{
    return toQString(text);
}

// Moves by any number of characters (the office moves at most 32767 at a
// time); false when the end of the text came first.
bool MoveRight(const Reference<css::text::XTextCursor>& cursor, int count, bool expand)
{
    while (count > 0) {
        const int step = std::min(count, 32767);
        if (!cursor->goRight(static_cast<sal_Int16>(step), expand))
            return false;
        count -= step;
    }
    return true;
}

// A page break at the cursor: the paragraph the cursor starts begins a new
// page. A cursor inside a paragraph first ends it there. Returns how many
// characters of DocumentText that adds.
int InsertPageBreak(const Reference<css::text::XText>& text, const Reference<css::text::XTextCursor>& cursor)
{
    int added = 0;
    Reference<css::text::XParagraphCursor> paragraph(cursor, UNO_QUERY_THROW);
    if (!paragraph->isStartOfParagraph()) {
        EndParagraphAt(text, cursor);
        added = 1;
    }
    Reference<css::beans::XPropertySet>(cursor, UNO_QUERY_THROW)
        ->setPropertyValue(rtl::OUString::createFromAscii("BreakType"), Any(css::style::BreakType_PAGE_BEFORE));
    return added;
}

} // namespace

Reference<css::text::XText> MainText(const Reference<css::lang::XComponent>& model)
{
    return Reference<css::text::XTextDocument>(model, UNO_QUERY_THROW)->getText();
}

QStringList TextLines(const QString& value)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return value.split(lineEnd);
}

int InsertLines(const Reference<css::text::XText>& text, const Reference<css::text::XTextCursor>& cursor,
                const QString& value)
{
    const Reference<css::text::XTextRange> at(cursor.get());
    const QStringList lines = TextLines(value);
    int added = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            text->insertControlCharacter(at, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
            ++added;
        }
        const QStringList pages = lines[i].split(QChar(12));
        for (int p = 0; p < pages.size(); ++p) {
            if (p > 0)
                added += InsertPageBreak(text, cursor);
            if (!pages[p].isEmpty()) {
                text->insertString(at, toOUString(pages[p]), false);
                added += pages[p].size();
            }
        }
    }
    return added;
}

namespace {

Reference<css::frame::XController> ControllerOf(const Reference<css::lang::XComponent>& model)
{
    return Reference<css::frame::XModel>(model, UNO_QUERY_THROW)->getCurrentController();
}

bool IsWhiteSpace(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// A paragraph that holds only white space and nothing else that would go
// with it (HoldsNothingButText), and no page break or page style of its own.
bool IsBlankParagraph(const Reference<css::uno::XInterface>& element)
{
    Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
    if (!info.is() || !info->supportsService(rtl::OUString("com.sun.star.text.Paragraph")))
        return false;   // a table
    if (!IsWhiteSpace(toQString(Reference<css::text::XTextRange>(element, UNO_QUERY_THROW)->getString())))
        return false;
    Reference<css::beans::XPropertySet> properties(element, UNO_QUERY_THROW);
    css::style::BreakType breakType = css::style::BreakType_NONE;
    properties->getPropertyValue(rtl::OUString("BreakType")) >>= breakType;
    rtl::OUString pageStyle;
    properties->getPropertyValue(rtl::OUString("PageDescName")) >>= pageStyle;
    if (breakType != css::style::BreakType_NONE || !pageStyle.isEmpty())
        return false;
    return HoldsNothingButText(element);
}

} // namespace

bool HoldsNothingButText(const Reference<css::uno::XInterface>& paragraph)
{
    Reference<css::container::XContentEnumerationAccess> anchored(paragraph, UNO_QUERY);
    if (anchored.is()
        && anchored->createContentEnumeration(rtl::OUString("com.sun.star.text.TextContent"))->hasMoreElements())
        return false;
    const Reference<css::container::XEnumeration> portions =
        Reference<css::container::XEnumerationAccess>(paragraph, UNO_QUERY_THROW)->createEnumeration();
    while (portions->hasMoreElements()) {
        rtl::OUString type;
        Reference<css::beans::XPropertySet>(portions->nextElement(), UNO_QUERY_THROW)
            ->getPropertyValue(rtl::OUString("TextPortionType")) >>= type;
        if (type != "Text" && type != "SoftPageBreak" && type != "Bookmark")
            return false;
    }
    return true;
}

void EndParagraphAt(const Reference<css::text::XText>& text, const Reference<css::text::XTextCursor>& cursor)
{
    const bool atEnd = Reference<css::text::XParagraphCursor>(cursor, UNO_QUERY_THROW)->isEndOfParagraph();
    text->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                 atEnd ? css::text::ControlCharacter::APPEND_PARAGRAPH
                                       : css::text::ControlCharacter::PARAGRAPH_BREAK,
                                 false);
}

MainTextStart FindMainTextStart(const Reference<css::lang::XComponent>& model)
{
    MainTextStart start;
    const Reference<css::container::XEnumeration> elements =
        Reference<css::container::XEnumerationAccess>(MainText(model), UNO_QUERY_THROW)->createEnumeration();
    while (elements->hasMoreElements()) {
        const Any element = elements->nextElement();
        Reference<css::text::XTextTable> table(element, UNO_QUERY);
        if (!table.is()) {
            start.paragraph.set(element, UNO_QUERY_THROW);
            break;
        }
        start.tables.push_back(table);
    }
    return start;
}

namespace {

// The paragraph right before or after `table` in the main text; null when
// there is none.
Reference<css::beans::XPropertySet> ParagraphBeside(const Reference<css::lang::XComponent>& model,
                                                    const Reference<css::text::XTextTable>& table, bool after)
{
    const Reference<css::container::XEnumeration> elements =
        Reference<css::container::XEnumerationAccess>(MainText(model), UNO_QUERY_THROW)->createEnumeration();
    Reference<css::uno::XInterface> previous;
    bool tableSeen = false;
    while (elements->hasMoreElements()) {
        const Reference<css::uno::XInterface> element(elements->nextElement(), UNO_QUERY);
        if (tableSeen)
            return Reference<css::beans::XPropertySet>(element, UNO_QUERY);
        if (element == table) {
            if (!after)
                return Reference<css::beans::XPropertySet>(previous, UNO_QUERY);
            tableSeen = true;
        }
        previous = element;
    }
    return {};
}

bool Usable(const Reference<css::beans::XPropertySet>& paragraph)
{
    try {
        paragraph->getPropertyValue(rtl::OUString("ParaStyleName"));
        return true;
    } catch (const css::uno::RuntimeException&) {
        return false;
    }
}

} // namespace

void NewParagraphBeside(const Reference<css::lang::XComponent>& model, const Reference<css::text::XTextTable>& table,
                        bool after)
{
    Reference<css::text::XTextContent> paragraph(
        Reference<css::lang::XMultiServiceFactory>(model, UNO_QUERY_THROW)
            ->createInstance(rtl::OUString("com.sun.star.text.Paragraph")),
        UNO_QUERY_THROW);
    const Reference<css::text::XRelativeTextContentInsert> text(MainText(model), UNO_QUERY_THROW);
    const Reference<css::text::XTextContent> beside(table, UNO_QUERY_THROW);
    // The one call that puts a paragraph next to a table that starts or
    // ends the text; the office keeps it though it is marked as going.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (after)
        text->insertTextContentAfter(paragraph, beside);
    else
        text->insertTextContentBefore(paragraph, beside);
#pragma GCC diagnostic pop
    // The object handed in stays the office's object of the new paragraph
    // for as long as it lives, and every call on it fails ("disposed or
    // invalid"). Letting go of it reaches the office on a thread of the
    // office's own, in its own time (later still on a busy machine), and
    // until then the office gives that object out for the paragraph to
    // whoever walks through the text. So the paragraph is looked up until
    // the office gives out an object of its own for it.
    paragraph.clear();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const Reference<css::beans::XPropertySet> added = ParagraphBeside(model, table, after);
        if (!added.is())
            throw css::uno::RuntimeException("The office did not put a paragraph beside the table.");
        if (Usable(added))
            return;
        if (std::chrono::steady_clock::now() > deadline)
            throw css::uno::RuntimeException("The office kept the paragraph beside the table out of reach.");
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

namespace {

// A cursor at the start of the main text as DocumentText counts it: the
// first paragraph after the tables the text starts with. A text of nothing
// but tables first gets an empty paragraph after them.
Reference<css::text::XTextCursor> MainTextStartCursor(const Reference<css::lang::XComponent>& model)
{
    const MainTextStart start = FindMainTextStart(model);
    const Reference<css::text::XText> text = MainText(model);
    if (!start.tables.empty() && start.paragraph.is())
        return text->createTextCursorByRange(start.paragraph->getStart());
    if (!start.tables.empty())
        NewParagraphBeside(model, start.tables.back(), true);
    Reference<css::text::XTextCursor> cursor = text->createTextCursor();
    cursor->gotoStart(false);
    return cursor;
}

} // namespace

// Moves `cursor` on until at least `count` characters of the text lie
// between `origin` and its end (with `expand` its range grows, else it
// moves as a caret); false when the end of the text came first. The
// office's moves count places, not characters of the text: the anchor of
// a comment takes a place that the text does not show, and a field one
// place however long its text. So what lies behind the cursor is read
// after each move, and the rest moved again.
bool MoveOverText(const Reference<css::text::XTextCursor>& cursor, const Reference<css::text::XTextRange>& origin,
                  int count, bool expand)
{
    const Reference<css::text::XText> text = cursor->getText();
    for (int behind = 0; behind < count;) {
        if (!MoveRight(cursor, count - behind, expand))
            return false;
        const Reference<css::text::XTextCursor> span = text->createTextCursorByRange(origin);
        span->gotoRange(cursor->getEnd(), true);
        behind = static_cast<int>(span->getString().getLength());
    }
    return true;
}

Reference<css::text::XTextCursor> UnoTextControl::Private::rangeCursor(const Reference<css::lang::XComponent>& model,
                                                                    int start, int length, bool toEnd)
{
    Reference<css::text::XTextCursor> cursor = MainTextStartCursor(model);
    if (start < 0) {
        cursor->gotoEnd(false);
        return cursor;
    }
    const Reference<css::text::XTextRange> origin = cursor->getStart();
    if (!MoveOverText(cursor, origin, start, false))
        return cursor; // past the end: the caret stands at the end
    if (toEnd)
        cursor->gotoEnd(true);
    else if (length > 0 && !MoveOverText(cursor, cursor->getStart(), length, true))
        cursor->gotoEnd(true);
    return cursor;
}

Reference<css::text::XTextCursor> UnoTextControl::Private::selectionCursor(const Reference<css::lang::XComponent>& model) const
{
    return rangeCursor(model, selStart, selLength, selectionToEnd);
}

const std::vector<Reference<css::beans::XPropertySet>>& UnoTextControl::Private::selectionProperties(
    const Reference<css::lang::XComponent>& model) const
{
    if (!selectionProps.empty())
        return selectionProps;
    if (!selectionToEnd || selStart != 0) {
        selectionProps.emplace_back(selectionCursor(model), UNO_QUERY_THROW);
        return selectionProps;
    }
    // The whole text: a cursor on the main text leaves out the tables it
    // starts with, so each cell of those is a piece of its own (a cursor
    // over a table's cells would need the document laid out).
    const MainTextStart start = FindMainTextStart(model);
    for (const Reference<css::text::XTextTable>& table : start.tables) {
        const auto names = table->getCellNames();
        for (const rtl::OUString& name : names) {
            const Reference<css::text::XTextCursor> cell =
                Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW)->createTextCursor();
            cell->gotoEnd(true);
            selectionProps.emplace_back(cell, UNO_QUERY_THROW);
        }
    }
    if (start.paragraph.is() || selectionProps.empty()) {
        const Reference<css::text::XTextCursor> rest = start.paragraph.is()
            ? MainText(model)->createTextCursorByRange(start.paragraph->getStart())
            : MainTextStartCursor(model);
        rest->gotoEnd(true);
        selectionProps.emplace_back(rest, UNO_QUERY_THROW);
    }
    return selectionProps;
}

QString UnoTextControl::DocumentText() const
{
    OfficeDocument* doc = d->openDocument();
    if (!doc)
        return {};
    QString text;
    d->run(*doc, QStringLiteral("reading the text"), [&](const Reference<css::lang::XComponent>& model) {
        // A text of nothing but tables has no text of its own, and the
        // office's own reading of it would end the office.
        if (FindMainTextStart(model).paragraph.is())
            text = Normalised(MainText(model)->getString());
    });
    return text;
}

void UnoTextControl::setDocumentText(const QString& value)
{
    OfficeDocument& doc = d->document();
    d->run(doc, QStringLiteral("replacing the text"), [&](const Reference<css::lang::XComponent>& model) {
        Reference<css::text::XText> text = MainText(model);
        Reference<css::text::XTextCursor> cursor = MainTextStartCursor(model);
        cursor->gotoEnd(true);
        cursor->setString(rtl::OUString());
        InsertLines(text, cursor, value);
    });
    d->selStart = 0;
    d->selLength = 0;
    d->documentChanged();
}

int UnoTextControl::SelectionStart() const
{
    if (d->selStart >= 0)
        return d->selStart;
    return static_cast<int>(DocumentText().size());
}

void UnoTextControl::setSelectionStart(int start)
{
    if (start < -1)
        d->raise(kErrInvalidValue, QStringLiteral("%1 is not a text position.").arg(start));
    d->selStart = start;
    d->selLength = 0; // a new caret position drops the old selection
    d->selectionChanged();
}

int UnoTextControl::SelectionLength() const
{
    if (d->selectionToEnd)
        return std::max(0, static_cast<int>(DocumentText().size()) - d->selStart);
    return d->selLength;
}

void UnoTextControl::setSelectionLength(int length)
{
    if (length < 0)
        d->raise(kErrInvalidValue, QStringLiteral("%1 is not a selection length.").arg(length));
    if (d->selStart < 0)
        d->selStart = SelectionStart();
    d->selLength = length;
    d->selectionChanged();
}

void UnoTextControl::SelectAll()
{
    d->selStart = 0;
    d->selLength = 0;
    d->selectionChanged();
    d->selectionToEnd = true;
}

QString UnoTextControl::SelectedText() const
{
    OfficeDocument* doc = d->openDocument();
    if (!doc || (d->selLength == 0 && !d->selectionToEnd))
        return {};
    QString text;
    d->run(*doc, QStringLiteral("reading the selection"), [&](const Reference<css::lang::XComponent>& model) {
        text = Normalised(d->selectionCursor(model)->getString());
    });
    return text;
}

void UnoTextControl::setSelectedText(const QString& value)
{
    OfficeDocument& doc = d->document();
    // A caret at the end (-1) is put at the end of the text itself, not at
    // a count of its characters, and stays there after what is put in.
    const bool atEnd = d->selStart < 0;
    int added = 0;
    d->run(doc, QStringLiteral("changing the selection"), [&](const Reference<css::lang::XComponent>& model) {
        Reference<css::text::XTextCursor> cursor = d->selectionCursor(model);
        cursor->setString(rtl::OUString());
        cursor->collapseToEnd();
        added = InsertLines(cursor->getText(), cursor, value);
    });
    // The caret follows what was put in, as after typing.
    if (!atEnd)
        d->selStart += added;
    d->selLength = 0;
    d->documentChanged();
}

TextControlData UnoTextControl::CopySelectionData(const QString& /*unused*/, int /*format*/, bool /*unused2*/)
{
    return SelectedFormattedText();
}

void UnoTextControl::InsertData(const TextControlData& data, int /*format*/, bool /*unused*/)
{
    setSelectedFormattedText(data);
}

TextControlData UnoTextControl::SelectedFormattedText() const
{
    TextControlData data;
    OfficeDocument* doc = d->openDocument();
    if (!doc)
        return data;
    // The whole text (SelectAll) is the whole document, tables and breaks
    // where they stand; a piece of it goes the way the office copies one.
    if (d->selectionToEnd && d->selStart == 0)
        return CopyWholeDocument(*d, *doc);
    auto piece = std::make_shared<TextControlData::Private>();
    d->run(*doc, QStringLiteral("copying the selection"), [&](const Reference<css::lang::XComponent>& model) {
        Reference<css::frame::XController> controller = ControllerOf(model);
        Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
            ->select(Any(Reference<css::text::XTextRange>(d->selectionCursor(model).get())));
        piece->transferable = Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
                                  ->getTransferable();
    }, OfficeView::Needed);
    // Data holds a piece only when there is one.
    if (piece->transferable.is())
        data.d = piece;
    return data;
}

void UnoTextControl::setSelectedFormattedText(const TextControlData& data)
{
    if (data.isEmpty())
        return;
    OfficeDocument& doc = d->document();
    if (data.d->document) {
        const int following = InsertWholeDocument(*d, doc, data);
        d->selStart = -1;
        d->selLength = 0;
        d->documentChanged();
        // The caret stands after the document.
        if (following > 0)
            d->selStart = static_cast<int>(DocumentText().size()) - following;
        return;
    }
    if (d->selStart < 0)
        d->selStart = SelectionStart();
    int caret = d->selStart;
    d->run(doc, QStringLiteral("inserting formatted text"), [&](const Reference<css::lang::XComponent>& model) {
        Reference<css::frame::XController> controller = ControllerOf(model);
        Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
            ->select(Any(Reference<css::text::XTextRange>(d->selectionCursor(model).get())));
        Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
            ->insertTransferable(data.d->transferable);
        // The caret stands after the inserted piece; count the text before it.
        Reference<css::text::XTextRange> viewCursor(
            Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)->getViewCursor(), UNO_QUERY_THROW);
        Reference<css::text::XTextCursor> before = MainTextStartCursor(model);
        before->gotoRange(viewCursor->getStart(), true);
        caret = static_cast<int>(Normalised(before->getString()).size());
    }, OfficeView::Needed);
    d->selStart = caret;
    d->selLength = 0;
    d->documentChanged();
}

int UnoTextControl::RemoveBlankParagraphs(const Progress& progress)
{
    OfficeDocument* doc = d->openDocument();
    if (!doc)
        return 0;
    std::vector<Reference<css::lang::XComponent>> blank;
    d->run(*doc, QStringLiteral("finding the blank paragraphs"), [&](const Reference<css::lang::XComponent>& model) {
        const Reference<css::container::XEnumeration> elements =
            Reference<css::container::XEnumerationAccess>(MainText(model), UNO_QUERY_THROW)->createEnumeration();
        while (elements->hasMoreElements()) {
            Reference<css::uno::XInterface> element(elements->nextElement(), UNO_QUERY);
            if (IsBlankParagraph(element))
                blank.emplace_back(element, UNO_QUERY_THROW);
        }
    });
    int removed = 0;
    for (std::size_t i = 0; i < blank.size(); ++i) {
        d->run(*doc, QStringLiteral("removing a blank paragraph"), [&](const Reference<css::lang::XComponent>&) {
            try {
                blank[i]->dispose();
                ++removed;
            } catch (const css::uno::RuntimeException&) {
                // The one paragraph a text must keep stays.
            }
        });
        if (progress && (i + 1) % 20 == 0)
            progress(int(i + 1), int(blank.size()));
    }
    if (!blank.empty()) {
        d->selStart = 0;
        d->selLength = 0;
        d->documentChanged();
    }
    return removed;
}
