// A small JSON value, writer and parser for what crosses the pipe to the office:
// stories out, changes in. Strings are UTF-16 and kept exact: a unit that is not part
// of a valid surrogate pair is written as a \uXXXX escape and read back as that unit,
// so text holding an unpaired surrogate survives the trip (UTF-8 could not carry it).
// Pure C++: the same source is built into the in-office component.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace office::json {

struct JsonError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Value;
using Array = std::vector<Value>;
using Object = std::map<std::string, Value>;  // keys are ASCII names

class Value {
  public:
    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<double>(i)) {}
    Value(double d) : v_(d) {}
    Value(std::u16string s) : v_(std::move(s)) {}
    Value(const char16_t* s) : v_(std::u16string(s)) {}
    Value(Array a) : v_(std::make_shared<Array>(std::move(a))) {}
    Value(Object o) : v_(std::make_shared<Object>(std::move(o))) {}

    bool IsNull() const { return v_.index() == 0; }
    bool IsObject() const { return v_.index() == 5; }
    bool IsBool() const { return v_.index() == 1; }
    bool IsNumber() const { return v_.index() == 2; }
    bool IsString() const { return v_.index() == 3; }

    // Each throws JsonError when the value has another type.
    bool Bool() const;
    double Number() const;
    int Int() const;
    const std::u16string& String() const;
    const Array& Items() const;
    const Object& Members() const;

    // Members of an object: Get throws when the name is missing, the others give the
    // fallback.
    const Value& Get(const std::string& name) const;
    bool Has(const std::string& name) const;
    std::u16string StringOr(const std::string& name, std::u16string fallback = {}) const;
    double NumberOr(const std::string& name, double fallback) const;
    bool BoolOr(const std::string& name, bool fallback) const;

  private:
    std::variant<std::monostate, bool, double, std::u16string, std::shared_ptr<Array>,
                 std::shared_ptr<Object>>
        v_;
};

// Compact UTF-8 JSON.
std::string Write(const Value& value);
// Throws JsonError on malformed input.
Value Parse(std::string_view text);

// UTF-8 <-> UTF-16 for texts that hold only valid characters (names, paths).
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

}  // namespace office::json
