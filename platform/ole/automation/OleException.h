// The one error of automation calls: an HRESULT with the source and description that
// the failing side gave (for the standard codes, the standard text and no source).
#pragma once

#include <exception>
#include <string>

#include "ole/automation/HResult.h"

namespace ole {

class OleException : public std::exception {
  public:
    // An empty description takes the code's standard text.
    explicit OleException(HRESULT code, std::u16string source = {},
                          std::u16string description = {});

    HRESULT Code() const noexcept { return code_; }
    const std::u16string& Source() const noexcept { return source_; }
    const std::u16string& Description() const noexcept { return description_; }

    // "0x80020006 Unknown name." with the source in front when there is one (UTF-8).
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    HRESULT code_;
    std::u16string source_;
    std::u16string description_;
    std::string message_;
};

[[noreturn]] void RaiseOle(HRESULT code, std::u16string source = {},
                           std::u16string description = {});

}  // namespace ole
