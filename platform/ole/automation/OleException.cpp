/*
 * Builds the error that automation calls raise. The constructor fills in a missing description and
 * composes the UTF-8 message once, so what() only returns a stored pointer.
 */
#include "ole/automation/OleException.h"

#include "win/CodePage.h"

namespace ole {

OleException::OleException(HRESULT code, std::u16string source, std::u16string description)
    : code_(code), source_(std::move(source)), description_(std::move(description)) {
    // The description is filled in before the message is built, so the message shows it too:
    // E_NOTIMPL with no source gives "0x80004001 Not implemented.".
    if (description_.empty()) description_ = win::AnsiToWide(StandardText(code_));
    message_ = HexCode(code_) + " ";
    // A source "Word" makes that "0x80004001 Word: Not implemented.".
    if (!source_.empty()) message_ += win::WideToUtf8(source_) + ": ";
    message_ += win::WideToUtf8(description_);
}

void RaiseOle(HRESULT code, std::u16string source, std::u16string description) {
    throw OleException(code, std::move(source), std::move(description));
}

}  // namespace ole
