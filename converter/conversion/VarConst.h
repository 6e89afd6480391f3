// The conversion core in one header: code tables and kinds, text conversion with
// its change list, the font list, the converter-wide state, the file routines
// that the engines and the wizard share, and the Office file check.
#pragma once

#include "conversion/CodeTables.h"
#include "conversion/Conversion.h"
#include "conversion/ConversionOptions.h"
#include "conversion/FileRoutines.h"
#include "conversion/FontList.h"
#include "conversion/State.h"
#if __has_include("OfficeCheck.h")
#include "conversion/OfficeCheck.h"
#endif
