// The configured functions of the method tests, bound by name at run time
// ("MethodTestProvider.<export>"): the page factory (a screen type, or a use case's type, to the
// run-time class of that name, registered by the DTM library, and a dialog template of this
// library), feature conditions, an abort function and a method function. The abort and method
// functions leave their mark in the business object's application data, where the tests read it.
#include "DtmLib/util/util.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/runtime/RuntimeClass.h"

#include <map>
#include <string>

#define METHOD_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct PageClass {
    const char* className;
    UINT dialogId;
};

const std::map<std::wstring, PageClass> kPages = {
    {L"Step", {"DtmMethodPage", 9001}},
    {L"ConnectionAbort", {"AbortDueToDeviceConnectionFailure", 9001}},
    {L"Reading", {"ReadingMethodPage", 9001}},                // registered by the test program
    {L"Wizard", {"DtmMethodWizard", static_cast<UINT>(-1)}},  // a use case's container
};

void Mark(IGenericDtm* dtm, const wchar_t* key)
{
    if (dtm == nullptr) return;
    VARIANT_BOOL found = VARIANT_FALSE;
    dtm->SetApplicationData(CComBSTR(key), CComVariant(1), &found);
}

}  // namespace

METHOD_TEST_EXPORT const DtmLib::RuntimeClassRecord* GetMethodPageClass(std::wstring type)
{
    static std::map<std::wstring, DtmLib::RuntimeClassRecord> records;
    const auto page = kPages.find(type);
    if (page == kPages.end()) return nullptr;
    CRuntimeClass* runtimeClass = CRuntimeClass::FromName(page->second.className);
    if (runtimeClass == nullptr) return nullptr;
    auto& record = records[type];
    record = {runtimeClass, page->second.dialogId};
    return &record;
}

METHOD_TEST_EXPORT int FeatureOn(void*, void*) { return 1; }
METHOD_TEST_EXPORT int FeatureOff(void*, void*) { return 0; }

METHOD_TEST_EXPORT int UndoStep(IGenericDtm* dtm, void*)
{
    Mark(dtm, L"UndoStep");
    return 1;
}

METHOD_TEST_EXPORT void RunWholeMethod(int*, void*, IGenericDtm* dtm, const wchar_t*) { Mark(dtm, L"RunWholeMethod"); }
