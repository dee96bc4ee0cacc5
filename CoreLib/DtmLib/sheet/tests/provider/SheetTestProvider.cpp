// The screen factory and feature conditions of the sheet tests' configuration: GetDtmRuntimeClass
// maps a screen's type to the run-time class of that name (registered by the program that loads
// this library) and its template; FeatureOn and FeatureOff answer 1 and 0.
#include "DtmLib/util/util.h"

#include "platform/runtime/RuntimeClass.h"

#include <map>
#include <string>

namespace DtmLib {
class FeatureDefinition;
class IReadWrite;
}  // namespace DtmLib

namespace {

struct Screen {
    const char* className;
    UINT dialogId;
};

const std::map<std::wstring, Screen> kScreens = {
    {L"Tab", {"DtmPropertySheet", static_cast<UINT>(-1)}},
    {L"Dialog", {"DtmPropertySheet", static_cast<UINT>(-1)}},
    {L"SetupPage", {"SheetSetupPage", 3001}},
    {L"MessagePage", {"SheetMessagePage", 3002}},
    {L"AlertPage", {"SheetAlertPage", 3003}},
    {L"NotAPage", {"SheetNotAPage", static_cast<UINT>(-1)}},
};

}  // namespace

#define SHEET_TEST_EXPORT extern "C" __attribute__((visibility("default")))

SHEET_TEST_EXPORT const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(std::wstring type)
{
    static std::map<std::wstring, DtmLib::RuntimeClassRecord> records;
    const auto screen = kScreens.find(type);
    if (screen == kScreens.end()) return nullptr;
    CRuntimeClass* runtimeClass = CRuntimeClass::FromName(screen->second.className);
    if (runtimeClass == nullptr) return nullptr;
    auto& record = records[type];
    record = {runtimeClass, screen->second.dialogId};
    return &record;
}

SHEET_TEST_EXPORT int FeatureOn(DtmLib::IReadWrite*, DtmLib::FeatureDefinition*) { return 1; }

SHEET_TEST_EXPORT int FeatureOff(DtmLib::IReadWrite*, DtmLib::FeatureDefinition*) { return 0; }
