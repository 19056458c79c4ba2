// Search and replace of plain text in a document.
//
// The office's own search finds nothing in a document it has not laid
// out, and a document is laid out only in a view, which the headless
// office cannot open over comments: they would have to go, and the office
// leaves the ranges they covered behind, which a DOCX then names without
// the comments (a file no office opens). So a document that holds comments
// is gone through here, paragraph by paragraph, and keeps them; any other
// is searched by the office, which is much quicker on a long document.
#include "textcontrol/TextControlPrivate.h"

#include "office/OfficeLoader.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnotesSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/util/XReplaceable.hpp>

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// A place of the find text: `at` characters into the paragraph's text.
struct Place
{
    Reference<css::text::XTextRange> paragraph;
    int at = 0;
};

// Every text of the document that a search goes through: the main text,
// then the headers and footers of its page styles, its footnotes and
// endnotes, its frames and the text boxes of its shapes. Each once.
std::vector<Reference<css::text::XText>> SearchedTexts(const Reference<css::lang::XComponent>& model)
{
    std::vector<Reference<css::text::XText>> texts;
    const auto add = [&](const Reference<css::text::XText>& text) {
        if (!text.is())
            return;
        for (const auto& known : texts)
            if (known == text)
                return;
        texts.push_back(text);
    };
    add(MainText(model));

    const Reference<css::container::XNameAccess> pageStyles(
        Reference<css::style::XStyleFamiliesSupplier>(model, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
        UNO_QUERY_THROW);
    const auto styleNames = pageStyles->getElementNames();
    for (const rtl::OUString& name : styleNames) {
        const Reference<css::beans::XPropertySet> style(pageStyles->getByName(name), UNO_QUERY_THROW);
        for (const char* part : {"HeaderText", "HeaderTextLeft", "HeaderTextFirst", "FooterText", "FooterTextLeft",
                                 "FooterTextFirst"}) {
            try {
                add(Reference<css::text::XText>(style->getPropertyValue(rtl::OUString::createFromAscii(part)), UNO_QUERY));
            } catch (const css::beans::UnknownPropertyException&) {
                // An office without that part.
            }
        }
    }

    for (const Reference<css::container::XIndexAccess>& notes :
         {Reference<css::text::XFootnotesSupplier>(model, UNO_QUERY_THROW)->getFootnotes(),
          Reference<css::text::XEndnotesSupplier>(model, UNO_QUERY_THROW)->getEndnotes()}) {
        for (sal_Int32 i = 0; i < notes->getCount(); ++i)
            add(Reference<css::text::XText>(notes->getByIndex(i), UNO_QUERY));
    }

    const Reference<css::container::XNameAccess> frames =
        Reference<css::text::XTextFramesSupplier>(model, UNO_QUERY_THROW)->getTextFrames();
    const auto frameNames = frames->getElementNames();
    for (const rtl::OUString& name : frameNames)
        add(Reference<css::text::XTextFrame>(frames->getByName(name), UNO_QUERY_THROW)->getText());
    // A text box of a shape (as a DOCX brings it) gives the text of its
    // frame. A text document has one draw page, reached by the one call
    // marked as going.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const Reference<css::container::XIndexAccess> shapes(
        Reference<css::drawing::XDrawPageSupplier>(model, UNO_QUERY_THROW)->getDrawPage(), UNO_QUERY_THROW);
#pragma GCC diagnostic pop
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        const Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY);
        if (shape.is() && shape->getPropertySetInfo()->hasPropertyByName("TextBox")
            && shape->getPropertyValue("TextBox").get<bool>())
            add(Reference<css::text::XText>(shape, UNO_QUERY));
    }
    return texts;
}

// The places of `find` in each paragraph of `text` and of the tables in
// it, found from the end of each paragraph: of two overlapping places the
// later is taken.
void FindPlaces(const Reference<css::text::XText>& text, const QString& find, Qt::CaseSensitivity cs,
                std::vector<Place>& places)
{
    const Reference<css::container::XEnumeration> elements =
        Reference<css::container::XEnumerationAccess>(text, UNO_QUERY_THROW)->createEnumeration();
    while (elements->hasMoreElements()) {
        const css::uno::Any element = elements->nextElement();
        if (const Reference<css::text::XTextTable> table(element, UNO_QUERY); table.is()) {
            const auto cells = table->getCellNames();
            for (const rtl::OUString& cell : cells)
                FindPlaces(Reference<css::text::XText>(table->getCellByName(cell), UNO_QUERY_THROW), find, cs, places);
            continue;
        }
        const Reference<css::text::XTextRange> paragraph(element, UNO_QUERY);
        if (!paragraph.is())
            continue;
        const QString words = toQString(paragraph->getString());
        for (qsizetype limit = words.size(); limit >= find.size();) {
            const qsizetype at = words.lastIndexOf(find, limit - find.size(), cs);
            if (at < 0)
                break;
            places.push_back({paragraph, int(at)});
            limit = at;
        }
    }
}

// Whether the range holds text alone: no field, footnote or object, whose
// one place the office's text shows as more (or other) characters. The
// anchors of comments and bookmarks show as nothing and may be inside.
bool HoldsTextAlone(const Reference<css::text::XTextCursor>& range)
{
    const Reference<css::container::XEnumeration> paragraphs =
        Reference<css::container::XEnumerationAccess>(range, UNO_QUERY_THROW)->createEnumeration();
    while (paragraphs->hasMoreElements()) {
        const Reference<css::container::XEnumeration> portions =
            Reference<css::container::XEnumerationAccess>(paragraphs->nextElement(), UNO_QUERY_THROW)->createEnumeration();
        while (portions->hasMoreElements()) {
            rtl::OUString type;
            Reference<css::beans::XPropertySet>(portions->nextElement(), UNO_QUERY_THROW)
                ->getPropertyValue("TextPortionType") >>= type;
            if (type != "Text" && type != "Annotation" && type != "AnnotationEnd" && type != "Bookmark"
                && type != "SoftPageBreak")
                return false;
        }
    }
    return true;
}

// Puts `replacement` in the place of `range`, each line end of it a
// paragraph end.
void ReplaceRange(const Reference<css::text::XText>& text, const Reference<css::text::XTextRange>& range,
                  const QString& replacement)
{
    if (!replacement.contains(u'\n') && !replacement.contains(u'\r') && !replacement.contains(QChar(12))) {
        text->insertString(range, toOUString(replacement), true);
        return;
    }
    const Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(range);
    cursor->setString(rtl::OUString());
    cursor->collapseToEnd();
    InsertLines(text, cursor, replacement);
}

} // namespace

int UnoTextControl::ReplaceText(const QString& find, const QString& replacement, bool caseSensitive,
                                const Progress& progress)
{
    OfficeDocument* doc = d->openDocument();
    if (!doc || find.isEmpty())
        return 0;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Every place is found before the first replacement, so no replacement
    // is searched again; each goes from the last place on (in a paragraph,
    // from its end), so that it leaves the places before it where they
    // were, and of two overlapping places the later is taken.
    bool withComments = false;
    std::vector<Place> places;
    Reference<css::container::XIndexAccess> found;
    d->run(*doc, QStringLiteral("searching the text"), [&](const Reference<css::lang::XComponent>& model) {
        withComments = HasComments(model);
        if (withComments) {
            for (const Reference<css::text::XText>& text : SearchedTexts(model))
                FindPlaces(text, find, cs, places);
        }
    });
    if (!withComments) {
        d->run(*doc, QStringLiteral("searching the text"), [&](const Reference<css::lang::XComponent>& model) {
            const Reference<css::util::XReplaceable> replaceable(model, UNO_QUERY_THROW);
            const Reference<css::util::XSearchDescriptor> search = replaceable->createSearchDescriptor();
            search->setSearchString(toOUString(find));
            const Reference<css::beans::XPropertySet> options(search, UNO_QUERY_THROW);
            options->setPropertyValue("SearchCaseSensitive", css::uno::Any(caseSensitive));
            options->setPropertyValue("SearchRegularExpression", css::uno::Any(false));
            options->setPropertyValue("SearchWords", css::uno::Any(false));
            options->setPropertyValue("SearchSimilarity", css::uno::Any(false));
            options->setPropertyValue("SearchBackwards", css::uno::Any(true));
            found = replaceable->findAll(search);
        }, OfficeView::Needed);
    }
    const int total = withComments ? int(places.size()) : found.is() ? int(found->getCount()) : 0;
    int replaced = 0;
    for (int i = 0; i < total; ++i) {
        d->run(*doc, QStringLiteral("replacing a piece of text"), [&](const Reference<css::lang::XComponent>&) {
            if (!withComments) {
                // The office found the places from the end.
                const Reference<css::text::XTextRange> range(found->getByIndex(total - 1 - i), UNO_QUERY_THROW);
                ReplaceRange(range->getText(), range, replacement);
                ++replaced;
                return;
            }
            const Reference<css::text::XTextRange> start = places[i].paragraph->getStart();
            const Reference<css::text::XText> text = start->getText();
            const Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(start);
            if (!MoveOverText(cursor, start, places[i].at, false)
                || !MoveOverText(cursor, cursor->getStart(), int(find.size()), true)
                || toQString(cursor->getString()).compare(find, cs) != 0 || !HoldsTextAlone(cursor))
                return;
            ReplaceRange(text, Reference<css::text::XTextRange>(cursor.get()), replacement);
            ++replaced;
        });
        if (progress && (i + 1) % 20 == 0)
            progress(i + 1, total);
    }
    if (replaced > 0) {
        d->selStart = 0;
        d->selLength = 0;
        d->documentChanged();
    }
    return replaced;
}
