// Internal to platform/win: the registry's hive files on the mapped C: drive and
// the transactions on them (see WinReg.h for the rules they keep).
#pragma once

#include <functional>
#include <string>

#include "win/RegistryHive.h"

namespace win::detail {

enum class Hive { Software, CurrentUser };

// The Windows path of the hive's file.
std::string HiveFile(Hive hive);

// Calls read with the hive's current tree, creating the hive first when it is
// missing. Gives read's result, or the error that kept the hive from being read.
long ReadHive(Hive hive, const std::function<long(const HiveKey&)>& read);

// Calls change with a copy of the tree while holding the hive's lock, and replaces
// the file with the changed copy when change gives ERROR_SUCCESS. A read-only hive
// file gives ERROR_ACCESS_DENIED without calling change.
long ChangeHive(Hive hive, const std::function<long(HiveKey&)>& change);

// What a new hive holds (MachineProfile.cpp): the default machine profile's part
// of it. May create the profile's folders.
void SeedNewHive(Hive hive, HiveKey& root);

}  // namespace win::detail
