/*
 * Answers lookups of a screen name with a class and template record. The first lookup fills a
 * table from the screen rows and also sets up the connection failure dialog; later ones only
 * search the table.
 */
#include "device/screens/ScreenFactory.h"

#include "device/screens/ScreenTable.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"

#include "platform/runtime/MissingNames.h"
#include "platform/runtime/RuntimeClass.h"

#include <map>

namespace Wren {

namespace {

using ScreenRecords = std::map<std::wstring, DtmLib::RuntimeClassRecord>;

// The records of the rows whose class this library holds.
void Fill(ScreenRecords& records)
{
    // When two rows have the same screen name, the later one decides: it replaces the earlier
    // record, or removes it if its own class is not found.
    for (const ScreenRow& row : ScreenTable()) {
        // This library's record first: a process may hold more than one copy of the framework.
        CRuntimeClass* runtimeClass =
            CRuntimeClass::FromNameNear(row.className, reinterpret_cast<const void*>(&GetDtmRuntimeClass));
        if (runtimeClass == nullptr) {
            records.erase(row.screenName);
            continue;
        }
        records[row.screenName] = {runtimeClass, static_cast<UINT>(row.dialogTemplateId)};
    }
    DtmLib::AbortDueToDeviceConnectionFailure::SetDialogTemplateId(kConnectionFailureTemplate);
    DtmLib::AbortDueToDeviceConnectionFailure::SetMessageControl(kConnectionFailureMessageControl,
                                                                 L"method_connection_failure_text");
}

}  // namespace

}  // namespace Wren

extern "C" WREN_EXPORT const DtmLib::RuntimeClassRecord* GetDtmRuntimeClass(std::wstring screenName)
{
    DTM_SCOPE_TRACE("DTMWrenRev1::GetRuntimeClass");
    static Wren::ScreenRecords records;
    static bool filled = false;
    if (!filled) {
        // Set before the fill, so a lookup made during it would not start a second one.
        filled = true;
        Wren::Fill(records);
    }
    const auto found = records.find(screenName);
    if (found == records.end()) {
        wren::RecordMissingName(L"screen class", screenName);
        return nullptr;
    }
    // Map entries do not move and nothing is erased after the fill, so the address stays valid.
    return &found->second;
}
