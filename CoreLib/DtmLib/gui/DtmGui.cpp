/*
 * Gives the answers of a GUI object with no business object behind it: reads and writes move no
 * data and leave the output arguments as they came. Only the registration of post-processors does
 * work, by passing the class on to the registry.
 */
#include "DtmLib/gui/DtmGui.h"

namespace DtmLib {

// The callback is neither called nor entered in pendingCallbacks, so no completion follows. The 1
// is not negative, so a FAILED test does not catch it.
long DtmGui::Read(SAFEARRAY*, std::wstring, Callback*, int) { return 1; }

long DtmGui::Write(SAFEARRAY*, std::wstring, Callback*, int) { return 1; }

long DtmGui::ShowUserMessage(wchar_t*, wchar_t*, wchar_t*, wchar_t*, wchar_t*, BSTR*) { return E_NOTIMPL; }

long DtmGui::WriteItemsAsync(ItemValueCollection&, ItemResultCollection&, ReadWriteCallbackInterface*)
{
    return E_NOTIMPL;
}

long DtmGui::ReadItem(std::wstring, const Item&, ItemValueResult&) { return E_NOTIMPL; }

long DtmGui::ReadItems(std::wstring, ItemCollection&, ItemValueResultCollection&) { return E_NOTIMPL; }

long DtmGui::WriteItem(ItemValue&, ItemResult&) { return E_NOTIMPL; }

long DtmGui::WriteItems(ItemValueCollection&, ItemResultCollection&) { return E_NOTIMPL; }

ItemCollection DtmGui::GetFeatureRelationItems(std::vector<std::wstring>) { return {}; }

ItemCollection DtmGui::GetFeatureListItems(std::wstring) { return {}; }

StatusCode DtmGui::ReadItems(ItemCollection&, ItemValueResultCollection&) { return kStatusFailure; }

StatusCode DtmGui::ReadDataFromCache(ItemCollection&, ItemValueResultCollection&) { return kStatusFailure; }

// Answers 0 although nothing is stored.
long DtmGui::WriteDataToCache(ItemValueCollection) { return 0; }

void DtmGui::RegisterPostProcessor(std::wstring name, CRuntimeClass* runtimeClass)
{
    postProcessors.RegisterPostProcessor(std::move(name), runtimeClass);
}

}  // namespace DtmLib
