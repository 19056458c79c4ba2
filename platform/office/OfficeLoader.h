#pragma once
// How a file becomes an open text document in the office.
//
// The document model is loaded on its own first, without a view, and keeps
// its comments while it has none: a document saved as a document keeps
// them. A (hidden) view is attached only when a call needs one (PDF export,
// the page layout), and the comments are removed first: a view lays out
// comments in sidebar windows built from user-interface files that the
// headless office packages leave out, and the office aborts as soon as it
// idles with such a view open. Comments are never part of PDF output.
#include "office/OfficeUno.h"

#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>

#include <vector>

// The office's type detection, made once per office.
css::uno::Reference<css::document::XTypeDetection> NewTypeDetection(
    const css::uno::Reference<css::uno::XComponentContext>& context);

// The filter the office's type detection picks for the file described by
// `descriptor`; the detection may add to the descriptor (a decrypted stream,
// for instance), so the same descriptor must be used for the load. Empty when
// the file is of no known type.
QString DetectFilter(const css::uno::Reference<css::document::XTypeDetection>& detection,
                     std::vector<css::beans::PropertyValue>& descriptor);

// Whether the filter makes a text document: false for one that makes
// another kind ("com.sun.star.drawing.DrawingDocument" for a PDF, a
// spreadsheet) or whose module the installation lacks, true when the office
// does not say.
bool FilterMakesTextDocument(const css::uno::Reference<css::uno::XComponentContext>& context,
                             const QString& filterName);

// Loads a text document model from `descriptor` (which names the URL and
// the filter). Throws what the office throws.
css::uno::Reference<css::lang::XComponent> LoadTextModel(
    const css::uno::Reference<css::uno::XComponentContext>& context,
    const std::vector<css::beans::PropertyValue>& descriptor);

// Removes every comment of the document; returns how many there were.
int RemoveComments(const css::uno::Reference<css::lang::XComponent>& model);

// Whether the document has comments.
bool HasComments(const css::uno::Reference<css::lang::XComponent>& model);

// Whether the document has fields other than comments.
bool HasFieldsBesideComments(const css::uno::Reference<css::lang::XComponent>& model);

// Gives the model a hidden view in `frame`, or in a new hidden frame of the
// desktop when `frame` is null. Throws what the office throws.
void AttachHiddenView(const css::uno::Reference<css::frame::XDesktop2>& desktop,
                      const css::uno::Reference<css::frame::XFrame>& frame,
                      const css::uno::Reference<css::lang::XComponent>& model,
                      const css::uno::Reference<css::task::XInteractionHandler>& handler);

// A hidden frame of the desktop of its own, for one document's view after
// another. Throws what the office throws.
css::uno::Reference<css::frame::XFrame> MakeViewFrame(const css::uno::Reference<css::frame::XDesktop2>& desktop);

// The value of one property of a descriptor, or an empty text.
QString DescriptorText(const std::vector<css::beans::PropertyValue>& descriptor, const char* name);
void SetDescriptorValue(std::vector<css::beans::PropertyValue>& descriptor, const char* name,
                        const css::uno::Any& value);
