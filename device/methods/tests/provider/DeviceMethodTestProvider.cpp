// The configured functions of the device method tests ("DeviceMethodTestProvider.<export>"): the
// page factory over the device's screen table, bound to the classes the test program registers,
// with the templates of this library; and the write-protect and lock conditions, handed to the
// program's handler (the device's own condition functions).
#include "device/screens/ScreenTable.h"

#include "DtmLib/util/util.h"

#include "platform/runtime/RuntimeClass.h"

#include <map>
#include <string>

#define METHOD_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace DtmLib {
class FeatureDefinition;
class IReadWrite;
}  // namespace DtmLib

using FeatureHandler = int (*)(const wchar_t* feature, DtmLib::IReadWrite* reader,
                               DtmLib::FeatureDefinition* definition);

namespace {
FeatureHandler g_featureHandler = nullptr;
}  // namespace

METHOD_TEST_EXPORT const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(std::wstring screenName)
{
    static std::map<std::wstring, DtmLib::RuntimeClassRecord> records;
    for (const Wren::ScreenRow& row : Wren::ScreenTable()) {
        if (screenName != row.screenName) continue;
        CRuntimeClass* runtimeClass = CRuntimeClass::FromName(row.className);
        if (runtimeClass == nullptr) return nullptr;
        const int templateId = screenName == L"AbortDueToDeviceConnectionFailure" ? Wren::kConnectionFailureTemplate
                                                                                  : row.dialogTemplateId;
        auto& record = records[screenName];
        record = {runtimeClass, static_cast<UINT>(templateId)};
        return &record;
    }
    return nullptr;
}

METHOD_TEST_EXPORT void SetFeatureHandler(FeatureHandler handler) { g_featureHandler = handler; }

METHOD_TEST_EXPORT int IsWriteProtected(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* definition)
{
    return g_featureHandler != nullptr ? g_featureHandler(L"IsWriteProtected", reader, definition) : 0;
}

METHOD_TEST_EXPORT int IsDeviceLockEnabled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* definition)
{
    return g_featureHandler != nullptr ? g_featureHandler(L"IsDeviceLockEnabled", reader, definition) : 0;
}
