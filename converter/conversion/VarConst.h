// The conversion core in one header: code tables and kinds, text conversion with
// its change list, the font list, the converter-wide state, the file routines
// that the engines and the wizard share, and the Office file check.
#pragma once

#include "CodeTables.h"
#include "Conversion.h"
#include "ConversionOptions.h"
#include "FileRoutines.h"
#include "FontList.h"
#include "State.h"
#if __has_include("OfficeCheck.h")
#include "OfficeCheck.h"
#endif
