// Objects that stand for a part of a document: a range, a shape, a sheet, the
// document itself.
//
// Such an object holds its document weakly. The server owns its open documents; when
// one is closed the server lets go of it, and from then on every call on any of its
// objects raises E_OBJECT_DELETED ("Object has been deleted."), as the Office
// applications do, instead of reaching a model nobody keeps up to date:
//
//   class Range : public ole::ModelObject<WordDocument> {
//       ...  [](Range& self, ole::Call&) { return self.Model()->Text(self.start_, ...); }
//   };
//
// A server process that has ended takes precedence: its objects raise
// RPC_E_DISCONNECTED whether their document was closed or not.
#pragma once

#include <memory>
#include <utility>

#include "ole/automation/Dispatch.h"

namespace ole {

// The model behind weak, or E_OBJECT_DELETED when it is gone (also for views and
// handlers that hold a document without being a ModelObject).
template <class M>
std::shared_ptr<M> LiveModel(const std::weak_ptr<M>& weak) {
    std::shared_ptr<M> model = weak.lock();
    if (!model) RaiseOle(E_OBJECT_DELETED);
    return model;
}

template <class M>
class ModelObject : public DispatchObject {
  public:
    // The document, kept alive for as long as the caller holds the result.
    std::shared_ptr<M> Model() const { return LiveModel(model_); }
    const std::weak_ptr<M>& WeakModel() const { return model_; }

  protected:
    ModelObject(std::shared_ptr<ServerProcess> process, std::weak_ptr<M> model)
        : DispatchObject(std::move(process)), model_(std::move(model)) {}

    bool IsDeleted() const override { return model_.expired(); }

  private:
    std::weak_ptr<M> model_;
};

}  // namespace ole
