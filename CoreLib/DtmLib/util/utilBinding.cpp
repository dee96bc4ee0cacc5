// Binding functions that the configuration names by module and function.
#include "DtmLib/util/util.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/loader/Loader.h"
#include "platform/runtime/MissingNames.h"
#include "platform/text/Utf8.h"

namespace DtmLib {

// Turns module and function names from the configuration into callable export pointers.
// GetRuntimeClassIDInfo hands its text to GetFunctionByQualifiedName, which splits it and passes
// the parts to GetFunction, where the module is found or loaded and the export looked up. A failed
// lookup ends in null, so callers must test the result before calling it. Modules that cannot be
// loaded and exports that are not found are also recorded by name.
DtmFunction GetFunction(const std::wstring& path, const std::wstring& module, const std::wstring& function)
{
    if (module.empty()) {
        DTM_LOG_ERROR(L"DtmLib::GetFunction no module name given for function " + function);
        return nullptr;
    }
    const std::wstring file = path + module;
    HMODULE handle = GetModuleHandle(file.c_str());
    if (handle == nullptr) {
        handle = LoadLibrary(file.c_str());
    }
    if (handle == nullptr) {
        DTM_LOG_ERROR(L"DtmLib::GetFunction GetProcAddress failed Unable to load module " + file);
        wren::RecordMissingName(L"module", module);
        return nullptr;
    }
    const auto bound = reinterpret_cast<DtmFunction>(GetProcAddress(handle, wren::utf8::FromWide(function).c_str()));
    if (bound == nullptr && !module.empty()) wren::RecordMissingName(L"function", module + L"." + function);
    return bound;
}

DtmFunction GetFunctionByQualifiedName(const std::wstring& path, const std::wstring& qualifiedName)
{
    const std::size_t point = qualifiedName.find(L'.');
    if (point == std::wstring::npos) {
        return GetFunction(path, qualifiedName, qualifiedName);
    }
    // Only the first point splits: "Screens.Make.Big" gives module "Screens" and function
    // "Make.Big", so a module name cannot itself contain a point.
    return GetFunction(path, qualifiedName.substr(0, point), qualifiedName.substr(point + 1));
}

RuntimeClassProvider GetRuntimeClassIDInfo(const std::wstring& path, const std::wstring& qualifiedName)
{
    DTM_SCOPE_TRACE("DtmLib::GetRuntimeClassIDInfo");
    // The cast checks nothing: the configured export must really have the RuntimeClassProvider
    // signature.
    return reinterpret_cast<RuntimeClassProvider>(GetFunctionByQualifiedName(path, qualifiedName));
}

}  // namespace DtmLib
