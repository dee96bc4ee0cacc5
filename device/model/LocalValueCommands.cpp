/*
 * Reads and writes one item through the business object's application data. A derived class
 * supplies Key(), which serves as item name and storage key in both directions, so a read asks for
 * the value under the key a write used. The business object is fetched anew for each use and may
 * be null, which ends in a failure status.
 */
#include "device/model/LocalValueCommands.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/text/Utf8.h"

#include <cstdio>
#include <string>

// Registered without dynamic creation: the pure virtual Key() leaves both classes abstract, so
// only derived classes can be created.
IMPLEMENT_DYNAMIC(LocalValueReadCommand, HartLib::ReadCommand)
IMPLEMENT_DYNAMIC(LocalValueWriteCommand, HartLib::WriteCommand)

namespace {

// The runtime class is that of the actual object, so the log names the derived command.
std::string Who(const CObject& command, const char* operation)
{
    return std::string(command.GetRuntimeClass()->m_lpszClassName) + "::" + operation;
}

std::string Hex(HRESULT hr)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

}  // namespace

DtmLib::StatusCode LocalValueReadCommand::Read(const DtmLib::ItemCollection& items,
                                               DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("LocalValueReadCommand::Read");
    const std::wstring key = Key();
    if (!items.Contains(key)) {
        DTM_LOG_ERROR(Who(*this, "Read") + " not asked for " + wren::utf8::FromWide(key));
        return DtmLib::kStatusFailure;
    }
    CComVariant value;
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    if (IGenericDtm* dtm = GetGenericDtm()) {
        VARIANT_BOOL found = VARIANT_FALSE;
        const HRESULT hr = dtm->GetApplicationData(CComBSTR(key.c_str()), &value, &found);
        // Both S_OK and found are needed. A failed call gets the same status as a key without a
        // value, so the status alone does not tell them apart.
        status = hr == S_OK && found == VARIANT_TRUE ? DtmLib::kStatusSuccess : kStatusNoApplicationData;
        // Drops whatever the call may have left in value, so that a result without success carries
        // none.
        if (status != DtmLib::kStatusSuccess) value.Clear();
    } else {
        DTM_LOG_ERROR(Who(*this, "Read") + " no business object");
    }
    results.Add(DtmLib::ItemValueResult(key, value, status));
    return status;
}

DtmLib::StatusCode LocalValueWriteCommand::Write(DtmLib::ItemValueCollection values,
                                                 DtmLib::ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("LocalValueWriteCommand::Write");
    const std::wstring key = Key();
    // One value taken is enough for success; a later refusal does not reset it and shows only in
    // its own item result.
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    for (const DtmLib::ItemValue& value : values) {
        if (value.GetName() != key) continue;
        IGenericDtm* dtm = GetGenericDtm();
        VARIANT_BOOL handled = VARIANT_FALSE;
        // A missing business object becomes E_POINTER and so takes the same logged failure path as
        // a refused value.
        const HRESULT hr =
            dtm != nullptr ? dtm->SetApplicationData(CComBSTR(key.c_str()), value.GetValueRef(), &handled) : E_POINTER;
        if (hr == S_OK && handled == VARIANT_TRUE) {
            results.Add(DtmLib::ItemResult(key, DtmLib::kStatusSuccess));
            status = DtmLib::kStatusSuccess;
        } else {
            DTM_LOG_ERROR(Who(*this, "Write") + " the business object did not keep " + wren::utf8::FromWide(key) +
                          ", hr = " + Hex(hr));
            results.Add(DtmLib::ItemResult(key, DtmLib::kStatusFailure));
        }
    }
    return status;
}
