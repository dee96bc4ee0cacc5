#pragma once
// The screen factory: turns a screen name of the configuration into the class to create and its
// dialog template (the rows of ScreenTable). The GUI objects bind the export GetDtmRuntimeClass
// through the configuration's module "classProviderMethod" ("DTMWrenRev1.GetDtmRuntimeClass").
//
// Each row is bound to the class of its run-time class name that this library registers
// (DECLARE_DYNCREATE/IMPLEMENT_DYNCREATE); a row whose class the library does not hold gives
// null, as an unknown name does.
//
// User-interface thread only; the first call fills the records.

#include "DtmLib/util/util.h"

#include <string>

// The record of a screen name (compared exactly), or null. The records live until the process ends.
extern "C" WREN_EXPORT const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(std::wstring screenName);
