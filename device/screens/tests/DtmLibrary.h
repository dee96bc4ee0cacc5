#pragma once
// The built DTM library as the frame loads it, for the tests of its screens: the module and its
// screen factory export.

#include "DtmLib/util/util.h"

#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"

#include <string>

namespace wren::test {

using ScreenProvider = const DtmLib::RuntimeClassRecord* (*)(std::wstring);

struct DtmLibrary {
    HMODULE module = LoadLibrary(wren::utf8::ToWide(WREN_DTM_LIBRARY).c_str());
    ScreenProvider provider =
        module != nullptr ? reinterpret_cast<ScreenProvider>(GetProcAddress(module, "GetDtmRuntimeClass")) : nullptr;
};

// Loaded once; stays loaded for the life of the process.
inline DtmLibrary& Dtm()
{
    static DtmLibrary library;
    return library;
}

}  // namespace wren::test
