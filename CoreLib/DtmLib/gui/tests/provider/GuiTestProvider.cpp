// A screen factory for the GUI object tests: GetDtmRuntimeClass maps a use case's or screen's
// type to the run-time class of that name (which the test program registers) and a dialog
// template of this library's resources.
#include "DtmLib/util/util.h"

#include "platform/runtime/RuntimeClass.h"

#include <map>
#include <string>

namespace {

struct Screen {
    const char* className;
    UINT dialogId;
};

// The types the tests configure; each class is registered by the test program.
const std::map<std::wstring, Screen> kScreens = {
    {L"Tab", {"RecordingWindow", static_cast<UINT>(-1)}},
    {L"Wizard", {"RecordingWindow", static_cast<UINT>(-1)}},
    {L"NotAWindow", {"NotAWindow", static_cast<UINT>(-1)}},
    {L"PlainWnd", {"PlainWnd", static_cast<UINT>(-1)}},
    {L"Wide", {"RecordingWindow", 700}},
    {L"Tall", {"RecordingWindow", 701}},
    {L"Missing", {"RecordingWindow", 799}},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(
    std::wstring type)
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
