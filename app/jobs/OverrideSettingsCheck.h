#pragma once
// The main form's override settings that would give an output nobody can
// use, or one that is not what they ask for: a PDF password longer than
// readers take, a PDF password on the Word route (which writes none), and
// page margins that leave no room for text (the office then writes blank
// pages). The task that would apply them is refused before anything is
// written; the page setup and PDF security dialogs keep to the same limits.
#include <QString>

class clsConversionOptions;
class MainFormState;

// Validation codes.
constexpr int kErrPdfPasswordTooLong = -113;
constexpr int kErrPageLeavesNoRoom = -114;
constexpr int kErrPdfPasswordOnWordRoute = -115;

// What is wrong with a page of these lengths (twips).
enum class PageLayoutFault {
    None,
    NoPageSize,       // width or height not above 0
    NegativeMargin,
    NoRoomAcross,     // left plus right margin reach the width
    NoRoomDown,       // top plus bottom margin reach the height
};
PageLayoutFault CheckPageLayout(int width, int height, int left, int top, int right, int bottom);

// Refuses a conversion task whose route would apply an override setting
// beyond these limits: the PDF passwords of a PDF the text control writes,
// the page settings of a document it lays out; and a PDF of the Word route
// while PDF passwords are set, since it would come out without them. Sets
// lErr to one of the codes above with the translated reason, naming the
// setting, in sErr, and returns the code; otherwise returns 0 and leaves
// both alone.
int ValidateOverrideSettings(const MainFormState& form, clsConversionOptions& options);
