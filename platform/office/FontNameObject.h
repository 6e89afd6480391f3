// The Font of a range of text in a stand-in Office application, for the member its
// clients use: Name, read and written through functions of its owner (a range, the
// selection, a search condition). Like the owner's other objects it holds the document
// weakly and raises once that document is closed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ole/automation/ModelObject.h"

namespace office {

template <class M>
class FontNameObject : public ole::ModelObject<M> {
  public:
    FontNameObject(std::shared_ptr<ole::ServerProcess> process, std::weak_ptr<M> model,
                   std::function<std::u16string()> get, std::function<void(std::u16string)> put)
        : ole::ModelObject<M>(std::move(process), std::move(model)),
          get_(std::move(get)),
          put_(std::move(put)) {}
    std::string_view ClassName() const override { return "Font"; }

  protected:
    const ole::MemberTable& Members() const override {
        static const ole::MemberTable table = ole::MembersOf<FontNameObject>().GetPut(
            "Name", [](FontNameObject& self, ole::Call&) { return self.get_(); },
            [](FontNameObject& self, ole::Call& call) { self.put_(call.Value().ToString()); });
        return table;
    }

  private:
    std::function<std::u16string()> get_;
    std::function<void(std::u16string)> put_;
};

}  // namespace office
