// Automation: variants, late-bound dispatch, servers and running objects.
//
// The engines drive the Office stand-ins through this layer the way a Windows
// program drives Office: create or find an instance by ProgID, then make late-bound
// calls by member name (or dispatch identifier) with positional arguments.
//
//   ole::Variant word = ole::CreateOleObject("Word.Application");
//   ole::Variant readOnly = ole::ByRef(true);           // passed by reference
//   word.Get("Documents").Call("Open", ole::ByRef(path), ole::ByRef(false), readOnly,
//                              ole::Variant::Missing());  // a parameter not given
//   if (word.Get("Documents").Get("Count").ToInt32() > 0)
//       word.Get("ActiveDocument").Get("Range").Get("Font").Put("Name", fontName);
//   ole::Variant first = word.Get("Documents").Item(1);  // index a collection
//   word.Call("Quit");
//
// Every failure is an ole::OleException with an HRESULT, a source and a description.
// An instance killed through the process snapshot (its "WINWORD.EXE" pseudo-process)
// leaves every one of its objects raising RPC_E_DISCONNECTED.
//
//   Variant.h          the variant, by-reference cells, coercions, late-bound calls
//   Dispatch.h         dispatch objects, member tables and the calling rules
//   Collection.h       Count and Item by number or name over a live view of a model
//   ModelObject.h      objects of a document, deleted when the document is closed
//   Servers.h          class registry, CreateOleObject, running objects
//   ServerProcess.h    a live server instance as a process
//   ServerComponent.h  the base of the Office server components (AutoQuit, ConnectTo)
//   Testing.h          call journal and fault rules
#pragma once

#include "ole/automation/Collection.h"
#include "ole/automation/Dispatch.h"
#include "ole/automation/Guid.h"
#include "ole/automation/HResult.h"
#include "ole/automation/ModelObject.h"
#include "ole/automation/OleException.h"
#include "ole/automation/ServerComponent.h"
#include "ole/automation/ServerProcess.h"
#include "ole/automation/Servers.h"
#include "ole/automation/Testing.h"
#include "ole/automation/Variant.h"
