// The text control over the office, in the office's module.
#include "textcontrol/TextControlPrivate.h"
#include "textcontrol/TextControlUnits.h"

#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>

#include <algorithm>

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Throws, so a call to raise never returns; raiseFor and the setters below count on this, since
// their cases and checks have no return or break after it.
void UnoTextControl::Private::raise(int number, const QString& description) const
{
    throw TextControlError{number, description};
}

// Reports the error without throwing, so the caller goes on or returns as it chooses. With no
// handler set, the error is dropped. The cancel flag is handed to the handler but not read
// afterwards.
void UnoTextControl::Private::fire(int number, const QString& description)
{
    bool cancelDisplay = false;
    if (onError)
        onError(static_cast<short>(number), description, cancelDisplay);
}

void UnoTextControl::Private::raiseFor(const OfficeStatus& status) const
{
    // Maps each office failure to an error number. Timeouts and a dead office also keep their
    // message in lostReason, so a later DocumentLost can name the cause instead of only saying the
    // document is gone.
    switch (status.failure) {
    case OfficeFailure::None:
        return;
    case OfficeFailure::FileNotFound:
        raise(kErrFileNotFound, status.message);
    case OfficeFailure::WrongFormat:
    case OfficeFailure::PasswordRequired:
    case OfficeFailure::WrongPassword:
    case OfficeFailure::LoadFailed:
        raise(kErrInvalidFileType, status.message);
    case OfficeFailure::StartFailed:
        raise(kErrOfficeUnavailable, status.message);
    case OfficeFailure::LoadTimeout:
    case OfficeFailure::SaveTimeout:
    case OfficeFailure::CallTimeout:
        lostReason = status.message;
        raise(kErrOfficeTimedOut, status.message);
    case OfficeFailure::OfficeDied:
    case OfficeFailure::MemoryExceeded:
        lostReason = status.message;
        raise(kErrOfficeStopped, status.message);
    case OfficeFailure::DocumentLost:
        // For example, a CallTimeout with message "M" sets lostReason to "M", and a later
        // DocumentLost then raises kErrOfficeStopped with "The document was lost: M". With no
        // earlier cause, the status's own message is used.
        raise(kErrOfficeStopped, lostReason.isEmpty() ? status.message
                                                      : QStringLiteral("The document was lost: %1").arg(lostReason));
    case OfficeFailure::SaveFailed:
        raise(kErrFileAccess, status.message);
    case OfficeFailure::Refused:
        raise(kErrRefused, status.message);
    case OfficeFailure::CallFailed:
        raise(kErrOfficeCall, status.message);
    }
    // Reached only for a failure value that none of the cases above names.
    raise(kErrOfficeCall, status.message);
}

// Null only when no document has been made or loaded yet. A document the office no longer holds
// open raises kErrOfficeStopped through DocumentLost rather than returning null.
OfficeDocument* UnoTextControl::Private::openDocument() const
{
    if (!doc)
        return nullptr;
    if (!doc->isOpen())
        raiseFor({OfficeFailure::DocumentLost, QStringLiteral("The document is no longer open in the office.")});
    return doc.get();
}

// Makes a document on first need. The new document is stored and announced before the page setup
// runs, so if the setup raises, the document stays in place and is not made again.
OfficeDocument& UnoTextControl::Private::document()
{
    if (OfficeDocument* open = openDocument())
        return *open;
    OfficeStatus status;
    std::unique_ptr<OfficeDocument> created = engine.createDocument(status);
    if (!created)
        raiseFor(status);
    doc = std::move(created);
    documentChanged();
    run(*doc, QStringLiteral("setting up the page"), [&](const Reference<css::lang::XComponent>& model) {
        applyPageLayout(model, defaultWidth, defaultHeight, defaultMargins);
    });
    return *doc;
}

// Every office call goes through here, so any failed status becomes a thrown TextControlError of
// the matching number.
void UnoTextControl::Private::run(OfficeDocument& d, const QString& what,
                               const std::function<void(const Reference<css::lang::XComponent>&)>& fn,
                               OfficeView view) const
{
    const OfficeStatus status = RunOnDocument(d, what, fn, view);
    if (!status.ok())
        raiseFor(status);
}

UnoTextControl::UnoTextControl(OfficeEngine& engine)
    : d(std::make_unique<Private>(engine))
{
}

UnoTextControl::~UnoTextControl() = default;

void UnoTextControl::setErrorHandler(ErrorHandler handler)
{
    d->onError = std::move(handler);
}

// Formats 12 and 14, which have no load options, drop the current document and report through the
// handler instead of throwing. Any other unknown format raises and leaves the document as it was.
void UnoTextControl::Load(const QString& file, int /*flags*/, int format)
{
    OfficeLoadOptions options;
    if (!LoadOptionsForFormat(format, options)) {
        if (format != 12 && format != 14)
            d->raise(kErrInvalidValue, QStringLiteral("%1 is not a format the text control loads.").arg(format));
        d->doc.reset();
        d->fire(kErrInvalidFileType, QStringLiteral("A PDF file cannot be loaded as a document: %1").arg(file));
        return;
    }
    // The old document and its state are dropped before loading, so each failed load below leaves
    // the control with no document.
    d->doc.reset();
    d->lostReason.clear();
    d->selStart = 0;
    d->selLength = 0;
    d->documentChanged();

    OfficeStatus status;
    std::unique_ptr<OfficeDocument> loaded = d->engine.load(file, options, status);
    if (!loaded) {
        // Only a missing file throws; every other failure is reported through the handler, and
        // Load returns with no document.
        switch (status.failure) {
        case OfficeFailure::FileNotFound:
            d->raise(kErrFileNotFound, status.message);
        case OfficeFailure::LoadTimeout:
            d->fire(kErrOfficeTimedOut, status.message);
            return;
        case OfficeFailure::OfficeDied:
        case OfficeFailure::MemoryExceeded:
            d->fire(kErrOfficeStopped, status.message);
            return;
        case OfficeFailure::StartFailed:
            d->fire(kErrOfficeUnavailable, status.message);
            return;
        default:
            d->fire(kErrInvalidFileType, status.message);
            return;
        }
    }
    d->doc = std::move(loaded);
    // The control's default page layout is applied only when the filter brings no page layout of
    // its own.
    if (!FilterHasPageLayout(d->doc->filterName())) {
        d->run(*d->doc, QStringLiteral("setting up the page"), [&](const Reference<css::lang::XComponent>& model) {
            d->applyPageLayout(model, d->defaultWidth, d->defaultHeight, d->defaultMargins);
        });
    }
    d->asLoaded = true;
}

void UnoTextControl::Save(const QString& file, int /*flags*/, int format, bool /*unused*/)
{
    OfficeSaveOptions options;
    if (!SaveFormatForCode(format, d->pdfMode, options))
        d->raise(kErrInvalidValue, QStringLiteral("%1 is not a format the text control saves.").arg(format));
    if (options.format == OfficeOutputFormat::Pdf) {
        // The PDF settings are read back from indexed settings 10 to 14. A setting never set gives
        // an empty QVariant, which reads as "" or 0.
        ApplyPdfSettings(IndexedSetting(12).toString(), IndexedSetting(11).toString(), IndexedSetting(10).toInt(),
                         IndexedSetting(13).toInt(), IndexedSetting(14).toInt(), options.pdf);
    }
    options.embedImages = d->imageEmbedMode == 1;
    // With no document open, this makes an empty one with the default page layout and saves that.
    OfficeDocument& doc = d->document();
    const OfficeStatus status = doc.save(file, options);
    if (!status.ok())
        d->raiseFor(status);
}

short UnoTextControl::PdfMode() const
{
    return d->pdfMode;
}

void UnoTextControl::setPdfMode(short mode)
{
    if (mode != kPdfModePdf && mode != kPdfModePdfA)
        d->raise(kErrInvalidValue, QStringLiteral("PdfMode takes 0 (PDF) or 2 (PDF/A), not %1.").arg(mode));
    d->pdfMode = mode;
}

void UnoTextControl::ClearDocument()
{
    // A fresh document: no text, and the control's page layout.
    d->doc.reset();
    // Clearing lostReason keeps a later DocumentLost from naming the cause that belonged to the
    // document just dropped.
    d->lostReason.clear();
    d->selStart = 0;
    d->selLength = 0;
    d->documentChanged();
}

QVariant UnoTextControl::IndexedSetting(int index) const
{
    // Settings 0 and 1 are the page width and height, and 2 to 5 the margins, so index 4 reads
    // defaultMargins[2]. The other listed indexes come from the map and are empty until set.
    switch (index) {
    case 0: return d->defaultWidth;
    case 1: return d->defaultHeight;
    case 2:
    case 3:
    case 4:
    case 5: return d->defaultMargins[index - 2];
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 37:
    case 38: {
        const auto it = d->indexed.find(index);
        return it != d->indexed.end() ? it->second : QVariant();
    }
    default:
        d->raise(kErrInvalidValue, QStringLiteral("There is no indexed setting %1.").arg(index));
    }
}

void UnoTextControl::setIndexedSetting(int index, const QVariant& value)
{
    bool ok = true;
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        // Lengths must convert to an int of at least 0, so "-1" and "abc" both raise. A valid
        // length only changes the defaults used for documents set up later; an open document's
        // pages are not touched here.
        const int twips = value.toInt(&ok);
        if (!ok || twips < 0)
            d->raise(kErrInvalidValue, QStringLiteral("Indexed setting %1 takes a length in twips.").arg(index));
        if (index == 0)
            d->defaultWidth = twips;
        else if (index == 1)
            d->defaultHeight = twips;
        else
            d->defaultMargins[index - 2] = twips;
        return;
    }
    case 10:
    case 13:
    case 14:
        // These must convert to a number and are stored as int, so a string "5" is kept as 5.
        value.toInt(&ok);
        if (!ok)
            d->raise(kErrInvalidValue, QStringLiteral("Indexed setting %1 takes a number.").arg(index));
        d->indexed[index] = value.toInt();
        return;
    case 8:
    case 9:
    case 11:
    case 12:
    case 15:
    case 16:
    case 17:
    case 37:
    case 38:
        // Stored as given, with no check of type or value.
        d->indexed[index] = value;
        return;
    default:
        d->raise(kErrInvalidValue, QStringLiteral("There is no indexed setting %1.").arg(index));
    }
}

int UnoTextControl::PageCount() const
{
    OfficeDocument* doc = d->openDocument();
    // Without a document the count is 1. The office is not started just to count.
    if (!doc)
        return 1;
    int pages = 1;
    d->run(*doc, QStringLiteral("counting pages"), [&](const Reference<css::lang::XComponent>& model) {
        // The view's own count lays the whole text out first, as a PDF
        // save does. Nothing else would: the controllers are locked, so
        // the office formats no more than a call needs. The view cursor's
        // last page (or a refresh, which only marks the text for
        // formatting) is of the layout as it was: after a new page size,
        // the old pages; right after the load, at times the split the
        // office guessed from the paragraphs, up to twice the pages.
        const Reference<css::beans::XPropertySet> view(
            Reference<css::frame::XModel>(model, UNO_QUERY_THROW)->getCurrentController(), UNO_QUERY_THROW);
        // Clamped to at least 1, so an empty layout still counts as one page.
        pages = std::max<sal_Int32>(1, view->getPropertyValue("PageCount").get<sal_Int32>());
    }, OfficeView::Needed);
    return pages;
}

int UnoTextControl::ObjectQuery(int /*unused*/, int kind) const
{
    OfficeDocument* doc = d->openDocument();
    // Only kind 4 counts anything, and it counts the document's graphic objects. Every other kind
    // returns 0.
    if (!doc || kind != 4)
        return 0;
    int images = 0;
    d->run(*doc, QStringLiteral("counting images"), [&](const Reference<css::lang::XComponent>& model) {
        Reference<css::text::XTextGraphicObjectsSupplier> graphics(model, UNO_QUERY);
        // A model without the graphics supplier leaves the count at 0.
        if (graphics.is())
            images = Reference<css::container::XIndexAccess>(graphics->getGraphicObjects(), UNO_QUERY_THROW)->getCount();
    });
    return images;
}

int UnoTextControl::ImageEmbedMode() const
{
    return d->imageEmbedMode;
}

void UnoTextControl::setImageEmbedMode(int mode)
{
    // 1 makes Save embed images (options.embedImages); 0 leaves them not embedded.
    if (mode != 0 && mode != 1)
        d->raise(kErrInvalidValue, QStringLiteral("ImageEmbedMode takes 0 or 1, not %1.").arg(mode));
    d->imageEmbedMode = mode;
}

namespace {
bool IsViewProperty(int id)
{
    // Only these five ids are view properties. Any other id raises kErrNotSupported in both the
    // getter and the setter.
    return id == 2 || id == 14 || id == 37 || id == 39 || id == 56;
}
} // namespace

QVariant UnoTextControl::ViewProperty(int id) const
{
    if (!IsViewProperty(id))
        d->raise(kErrNotSupported, QStringLiteral("The text control has no property %1.").arg(id));
    const auto it = d->view.find(id);
    return it != d->view.end() ? it->second : QVariant();
}

void UnoTextControl::setViewProperty(int id, const QVariant& value)
{
    if (!IsViewProperty(id))
        d->raise(kErrNotSupported, QStringLiteral("The text control has no property %1.").arg(id));
    // The value is kept in the control's own map only, and ViewProperty returns it unchanged.
    // Nothing here passes it on to the office.
    d->view[id] = value;
}
