#include "device/model/WrenRev1DataSource.h"

#include "device/model/ItemValues.h"
#include "device/model/LockDeviceCodeLocalReadCommand.h"
#include "device/model/LockDeviceCodeLocalWriteCommand.h"
#include "device/model/UpdateRatLocalReadCommand.h"
#include "device/model/UpdateRateLocalTimeReadCommand.h"
#include "device/model/UpdateRateLocalTimeWriteCommand.h"
#include "device/model/UpdateRateLocalWriteCommand.h"
#include "device/model/UpdateRateMethodLocalReadCommand.h"
#include "device/model/UpdateRateMethodLocalWriteCommand.h"
#include "device/model/UpdateRateReadCommand.h"

#include "hartlib/HartExchange.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

IMPLEMENT_DYNAMIC(CWrenRev1DataSource, HartLib::HartDataSource)

CWrenRev1DataSource::CWrenRev1DataSource()
{
    ChangeCounterItems[kStaticItemsGroup] = kConfigChangeCounterItem;
    ChangeCounterValues[kStaticItemsGroup] = kNoCounterReference;
}

CWrenRev1DataSource::~CWrenRev1DataSource() = default;

DtmLib::StatusCode CWrenRev1DataSource::Read(DtmLib::DtmReadRequest* request)
{
    DTM_SCOPE_TRACE("CWrenRev1DataSource::Read");
    const DtmLib::StatusCode status = HartLib::HartDataSource::Read(request);
    if (request == nullptr) return status;
    bool referenceTaken = false;
    for (const auto& [group, counterItem] : ChangeCounterItems) {
        if (!request->results.Contains(counterItem)) continue;
        const DtmLib::ItemValueResult& counter = request->results[counterItem];
        if (HartLib::IsFailure(counter.GetStatus())) continue;
        const auto reference = ChangeCounterValues.find(group);
        if (reference == ChangeCounterValues.end()) continue;
        const std::optional<std::int32_t> value = IntegerValue(counter, "CWrenRev1DataSource::Read");
        if (!value) continue;
        if (_Rebaseline || reference->second == kNoCounterReference) {
            reference->second = *value;
            referenceTaken = true;
        } else if (*value != reference->second) {
            DTM_LOG_INFO(L"CWrenRev1DataSource::Read the configuration of " + group +
                         L" changed outside this DTM, the cache expires");
            OnApplicationDataChanged(group);
            reference->second = *value;
        }
    }
    if (referenceTaken) _Rebaseline = false;
    return status;
}

DtmLib::StatusCode CWrenRev1DataSource::Write(DtmLib::DtmWriteRequest* request)
{
    DTM_SCOPE_TRACE("CWrenRev1DataSource::Write");
    const DtmLib::StatusCode status = HartLib::HartDataSource::Write(request);
    if (!HartLib::IsFailure(status)) _Rebaseline = true;
    return status;
}

void CWrenRev1DataSource::RegisterCommandClasses()
{
    HartLib::HartDataSource::RegisterCommandClasses();
    RegisterCommandClass(L"UpdateRateReadCommand", RUNTIME_CLASS(HartLib::UpdateRateReadCommand));
    RegisterCommandClass(L"UpdateRateMethodLocalReadCommand", RUNTIME_CLASS(UpdateRateMethodLocalReadCommand));
    RegisterCommandClass(L"UpdateRateMethodLocalWriteCommand", RUNTIME_CLASS(UpdateRateMethodLocalWriteCommand));
    RegisterCommandClass(L"UpdateRatLocalReadCommand", RUNTIME_CLASS(UpdateRatLocalReadCommand));
    RegisterCommandClass(L"UpdateRateLocalWriteCommand", RUNTIME_CLASS(UpdateRateLocalWriteCommand));
    RegisterCommandClass(L"UpdateRateLocalTimeReadCommand", RUNTIME_CLASS(UpdateRateLocalTimeReadCommand));
    RegisterCommandClass(L"UpdateRateLocalTimeWriteCommand", RUNTIME_CLASS(UpdateRateLocalTimeWriteCommand));
    RegisterCommandClass(L"LockDeviceCodeLocalReadCommand", RUNTIME_CLASS(LockDeviceCodeLocalReadCommand));
    RegisterCommandClass(L"LockDeviceCodeLocalWriteCommand", RUNTIME_CLASS(LockDeviceCodeLocalWriteCommand));
}

std::int32_t CWrenRev1DataSource::CounterReference(const std::wstring& group) const
{
    const auto found = ChangeCounterValues.find(group);
    return found != ChangeCounterValues.end() ? found->second : kNoCounterReference;
}
