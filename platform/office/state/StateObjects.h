// The automation objects over an InstanceState (calls by name):
//
//   CommandBars  Count, Item(index or name; the case of A-Z ignored)
//   CommandBar   Name, BuiltIn, Controls (Count, Item(i): Control with Caption),
//                Reset (a built-in bar gets its default controls back; a custom bar
//                stays as it is), Delete (custom bars only; a built-in bar raises)
//   AddIns       Count, Item(index or name), Add(FullName): the add-in named by the
//                file's base name, added, or updated when that name is listed
//   AddIn        Name, FullName, AutoLoad, Loaded (any value but 0 is true)
#pragma once

#include <memory>

#include "ole/automation/Dispatch.h"

namespace office::state {

class InstanceState;

ole::DispatchPtr MakeCommandBars(std::shared_ptr<ole::ServerProcess> process,
                                 std::shared_ptr<InstanceState> state);
ole::DispatchPtr MakeAddIns(std::shared_ptr<ole::ServerProcess> process,
                            std::shared_ptr<InstanceState> state);

}  // namespace office::state
