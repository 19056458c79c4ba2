/*
 * Opens files as text document models through the office's services and works on their comments
 * and views. A load descriptor goes first through DetectFilter, which may rewrite it, and its
 * filter can be checked with FilterMakesTextDocument. LoadTextModel then loads a new text document
 * with no view from that same descriptor. Comments are found by walking the text fields, and
 * AttachHiddenView gives the model a hidden view, in a frame from MakeViewFrame or in a new one.
 * DescriptorText and SetDescriptorValue read and set single entries by name.
 */
#include "office/OfficeLoader.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/FrameSearchFlag.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XLoadable.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>

using css::beans::PropertyValue;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

QString DescriptorText(const std::vector<PropertyValue>& descriptor, const char* name)
{
    // The first entry with this name that holds a string wins; a same-named entry holding another
    // type is passed over.
    for (const PropertyValue& p : descriptor) {
        rtl::OUString value;
        if (p.Name.equalsAscii(name) && (p.Value >>= value))
            return toQString(value);
    }
    return {};
}

void SetDescriptorValue(std::vector<PropertyValue>& descriptor, const char* name, const Any& value)
{
    // The first entry of that name is changed in place, so a name is not added twice; a name not
    // yet there is appended.
    for (PropertyValue& p : descriptor) {
        if (p.Name.equalsAscii(name)) {
            p.Value = value;
            return;
        }
    }
    descriptor.push_back(makeProperty(name, value));
}

Reference<css::document::XTypeDetection> NewTypeDetection(const Reference<css::uno::XComponentContext>& context)
{
    return Reference<css::document::XTypeDetection>(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.document.TypeDetection", context),
        UNO_QUERY_THROW);
}

QString DetectFilter(const Reference<css::document::XTypeDetection>& detection, std::vector<PropertyValue>& descriptor)
{
    // The sequence is handed over by reference with deep detection allowed, and the detection may
    // add to it or change it.
    Sequence<PropertyValue> seq = toSequence(descriptor);
    const rtl::OUString type = detection->queryTypeByDescriptor(seq, true);
    // Copied back so the caller loads with what the detection added.
    descriptor.assign(seq.begin(), seq.end());
    if (type.isEmpty())
        return {};
    // A filter name that the detection or the caller put into the descriptor wins; otherwise the
    // type's PreferredFilter is used.
    const QString filter = DescriptorText(descriptor, "FilterName");
    if (!filter.isEmpty())
        return filter;
    // The detection service also gives the type entries by name; UNO_QUERY_THROW throws if it does
    // not.
    Reference<css::container::XNameAccess> types(detection, UNO_QUERY_THROW);
    Sequence<PropertyValue> typeProps;
    types->getByName(type) >>= typeProps;
    for (const PropertyValue& p : typeProps) {
        rtl::OUString preferred;
        if (p.Name == "PreferredFilter" && (p.Value >>= preferred))
            return toQString(preferred);
    }
    return {};
}

bool FilterMakesTextDocument(const Reference<css::uno::XComponentContext>& context, const QString& filterName)
{
    Reference<css::container::XNameAccess> filters(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.document.FilterFactory", context),
        UNO_QUERY);
    const rtl::OUString name = toOUString(filterName);
    // No filter factory, or a filter it does not list, counts as a text document.
    if (!filters.is() || !filters->hasByName(name))
        return true;
    Sequence<PropertyValue> props;
    try {
        filters->getByName(name) >>= props;
    } catch (const css::uno::Exception&) {
        return false; // detection knows it, but its module is not installed
    }
    for (const PropertyValue& p : props) {
        rtl::OUString service;
        if (p.Name == "DocumentService" && (p.Value >>= service))
            return service.isEmpty() || service.startsWith("com.sun.star.text.");
    }
    return true;
}

Reference<css::lang::XComponent> LoadTextModel(const Reference<css::uno::XComponentContext>& context,
                                               const std::vector<PropertyValue>& descriptor)
{
    // The model is made directly as a text document and loaded through XLoadable, so no frame or
    // view is created.
    Reference<css::frame::XLoadable> loadable(
        context->getServiceManager()->createInstanceWithContext("com.sun.star.text.TextDocument", context),
        UNO_QUERY_THROW);
    Reference<css::lang::XComponent> model(loadable, UNO_QUERY_THROW);
    try {
        loadable->load(toSequence(descriptor));
    } catch (...) {
        // A model that failed to load still holds the file open.
        try {
            model->dispose();
        } catch (const css::uno::Exception&) {
        }
        // Rethrown after the dispose, so the caller still sees the office's exception.
        throw;
    }
    return model;
}

namespace {

// The comments of the document; *otherFields tells whether it has fields
// besides.
std::vector<Reference<css::text::XTextContent>> FindComments(const Reference<css::lang::XComponent>& model,
                                                             bool* otherFields)
{
    if (otherFields)
        *otherFields = false;
    std::vector<Reference<css::text::XTextContent>> comments;
    // A model without fields gives no comments, and *otherFields stays false.
    Reference<css::text::XTextFieldsSupplier> supplier(model, UNO_QUERY);
    if (!supplier.is())
        return comments;
    Reference<css::container::XEnumeration> fields = supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> info(fields->nextElement(), UNO_QUERY);
        // A field that gives no service info counts as another field.
        if (info.is() && info->supportsService("com.sun.star.text.textfield.Annotation"))
            comments.emplace_back(info, UNO_QUERY);
        else if (otherFields)
            *otherFields = true;
    }
    return comments;
}

} // namespace

bool HasComments(const Reference<css::lang::XComponent>& model)
{
    return !FindComments(model, nullptr).empty();
}

bool HasFieldsBesideComments(const Reference<css::lang::XComponent>& model)
{
    bool others = false;
    FindComments(model, &others);
    return others;
}

int RemoveComments(const Reference<css::lang::XComponent>& model)
{
    const auto comments = FindComments(model, nullptr);
    for (const auto& comment : comments) {
        // The count returned covers every comment found, including any that is skipped here for
        // lacking XTextContent.
        if (comment.is())
            comment->getAnchor()->getText()->removeTextContent(comment);
    }
    return static_cast<int>(comments.size());
}

void AttachHiddenView(const Reference<css::frame::XDesktop2>& desktop, const Reference<css::frame::XFrame>& frame,
                      const Reference<css::lang::XComponent>& model,
                      const Reference<css::task::XInteractionHandler>& handler)
{
    std::vector<PropertyValue> props;
    props.push_back(makeProperty("Model", Any(Reference<css::frame::XModel>(model, UNO_QUERY_THROW))));
    props.push_back(makeProperty("Hidden", Any(true)));
    props.push_back(makeProperty("InteractionHandler", Any(handler)));
    // "private:object" with a Model property attaches the existing model rather than reading a
    // file; "_self" puts the view into the given frame.
    if (frame.is()) {
        Reference<css::frame::XComponentLoader> loader(frame, UNO_QUERY_THROW);
        loader->loadComponentFromURL("private:object", "_self", 0, toSequence(props));
        return;
    }
    Reference<css::frame::XComponentLoader> loader(desktop, UNO_QUERY_THROW);
    loader->loadComponentFromURL("private:object", "_blank", 0, toSequence(props));
}

Reference<css::frame::XFrame> MakeViewFrame(const Reference<css::frame::XDesktop2>& desktop)
{
    // "_blank" with CREATE makes a new frame; hiding its container window keeps the view unseen.
    Reference<css::frame::XFrame> frame = desktop->findFrame("_blank", css::frame::FrameSearchFlag::CREATE);
    if (!frame.is())
        throw css::uno::RuntimeException("The office made no frame for the document's view.");
    if (const Reference<css::awt::XWindow> window = frame->getContainerWindow(); window.is())
        window->setVisible(false);
    return frame;
}
