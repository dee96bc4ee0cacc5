/*
 * Adapts the HART device DTM base to this device: it supplies the transaction manager, the data
 * source and the text keys of the protocol errors, reports progress to the frame and keeps a few
 * application-data values itself. The transaction manager gets this object as its observer, and
 * the data source is wired up once the manager has its observer and timeout. Application data goes
 * one of two ways by its key: the local keys are served from a map under a lock, all others go to
 * the base class.
 */
#include "device/WrenRev1DeviceDtm.h"

#include "device/model/WrenRev1DataSource.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/worker/TransactionManager.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The application-data keys whose values this DTM keeps for the update-rate methods.
constexpr const wchar_t* kLocalValueKeys[] = {L"update_period_local_time", L"update_period_local",
                                              L"update_rate_method_local"};

// Decides for both the get and the set handler who owns a key, so a value is looked for where it
// was stored. The comparison is exact, including case: "Update_period_local" would go to the base
// class.
bool IsLocalValueKey(const std::wstring& key)
{
    return std::find_if(std::begin(kLocalValueKeys), std::end(kLocalValueKeys),
                        [&](const wchar_t* known) { return key == known; }) != std::end(kLocalValueKeys);
}

// The text keys of the device's protocol error codes.
struct ProtocolErrorRow {
    // Written unsigned as the table's hexadecimal codes need it; the description map is filled
    // with the same bits as a signed LONG.
    std::uint32_t code;
    const wchar_t* textKey;
};
// The order of the rows has no effect as long as each code appears once; of two rows with the same
// code, the later would win. Different codes may share a text key, as 0x0400000A and 0x04000020
// do.
constexpr ProtocolErrorRow kProtocolErrors[] = {
    {0x00000000, L"no_command_specific_errors"},
    {0x04000007, L"warning_engineering_units_label"},
    {0x04000008, L"update_failure"},
    {0x0400000A, L"Command_Response_Truncated"},
    {0x0400000C, L"burst_condition_conflict_label"},
    {0x0400000D, L"Update_time_adjusted"},
    {0x0400000E, L"Network_ID_change_pending"},
    {0x0400000F, L"Update_period_increased"},
    {0x04000010, L"dynamic_variables_returned_device_label"},
    {0x0400001B, L"Trend_not_active_label"},
    {0x0400001D, L"Update_period_or_debounce_interval_adjusted"},
    {0x0400001E, L"Update_times_adjusted"},
    {0x0400001F, L"Update_rate_uncertain"},
    {0x800000A4, L"invalid_selection_desc"},
    {0x800000A5, L"passed_parameter_too_large"},
    {0x800000A6, L"passed_parameter_too_small_desc"},
    {0x800000B7, L"access_restricted_desc"},
    {0x800000BA, L"busy_desc"},
    {0x800000BC, L"too_few_data_bytes_recieved_desc"},
    {0x800000BD, L"xmtr_specific_command_error_desc"},
    {0x800000BE, L"in_write_protect_mode_desc"},
    {0x800000BF, L"invalid_write_device_variable"},
    {0x800000C0, L"invalid_device_variable_desc"},
    {0x800000C1, L"invalid_units"},
    {0x800000C2, L"device_variable_not_allowed_label"},
    {0x800000C3, L"delayed_response_initiated"},
    {0x800000C4, L"delayed_response_running"},
    {0x800000C5, L"delayed_response_dead"},
    {0x800000C6, L"delayed_response_conflict"},
    {0x800000C7, L"applied_process_too_high"},
    {0x800000C8, L"applied_process_too_low"},
    {0x800000C9, L"excess_correction_attempted"},
    {0x800000CA, L"computational_error"},
    {0x800000CB, L"span_too_small_desc"},
    {0x800000D4, L"update_failure_desc"},
    {0x800000D6, L"invalid_span"},
    {0x800000DE, L"Invalid_burst_message_desc"},
    {0x800000DF, L"Burst_condition_conflict"},
    {0x800000E1, L"Insufficient_bandwidth"},
    {0x800000E3, L"Request_declined"},
    {0x800000E4, L"Key_change_failed"},
    {0x800000E7, L"lower_range_value_too_high_desc"},
    {0x800000E8, L"lower_range_value_too_low_desc"},
    {0x800000E9, L"upper_range_value_too_high_desc"},
    {0x800000EA, L"upper_range_value_too_low_desc"},
    {0x800000EB, L"URV_and_LRV_out_of_limits_desc"},
    {0x800000EC, L"command_response_truncated_label"},
    {0x800000F0, L"invalid_sensor_type_code"},
    {0x800000F1, L"invalid_sensor_connection_code"},
    {0x800000F2, L"invalid_alert_variable_label"},
    {0x800000F3, L"alert_window_beyond_transmitter_label"},
    {0x800000F4, L"invalid_alert_direction_label"},
    {0x800000FC, L"invalid_date_code_detected"},
    {0x800000FF, L"Invalid_device_variable_classification"},
    {0x80000100, L"Invalid_burst_trigger_mode_selection_code"},
    {0x80000106, L"Invalid_network_ID_desc"},
    {0x80000107, L"invalid_lock_code"},
    {0x80000108, L"cannot_lock_device"},
    {0x80000109, L"radio_communication_label"},
    {0x80000113, L"invalid_visual_indicator_mode_label"},
    {0x80000125, L"unable_to_squawk"},
    {0x80000126, L"write_failure_label"},
    {0x8000012A, L"NV_Write_Failure"},
    {0x8000012F, L"all_elements_been_read_label"},
    {0x80000130, L"database_search_error_label"},
    {0x80000131, L"database_read_error_label"},
    {0x80000132, L"database_is_empty_label"},
    {0x80000133, L"invalid_alert_number_label"},
    {0x80000135, L"invalid_alert_mode_label"},
    {0x80000136, L"invalid_alert_units_label"},
    {0x80000137, L"invalid_alert_deadband_label"},
    {0x8000014B, L"invalid_transmitter_variable_label"},
    {0x80000151, L"invalid_power_mode_label"},
    {0x80000153, L"invalid_mode_selection"},
    {0x80000154, L"invalid_poll_address_selection"},
    {0x8000021F, L"invalid_units_desc"},
    {0x8000022A, L"invalid_display_item_label"},
    {0x8000022B, L"invalid_power_source_label"},
    {0x8000022C, L"Invalid_trend_number_label"},
    // Further answers of the device's commands, so that no answer is described as unknown.
    {0x04000015, L"set_to_nearest_possible_value"},
    {0x04000020, L"Command_Response_Truncated"},
    {0x040000CB, L"span_too_small_desc"},
    {0x04000129, L"Status_bytes_mismatch"},
    {0x800000E6, L"Force_join_declined"},
    {0x8000013B, L"invalid_lcd_mode_label"},
    {0x8000022D, L"Command_not_implemented"},
};

}  // namespace

CWrenRev1DeviceDtm::CWrenRev1DeviceDtm()
{
    // Until something else sets a tag, the device goes by its display name in both places.
    _DtmDisplayName = kWrenRev1DisplayName;
    _DeviceTag = kWrenRev1DisplayName;
    // The download list screen lets the user choose the items of a download.
    _SelectableDownloadList = true;
}

CWrenRev1DeviceDtm::~CWrenRev1DeviceDtm() = default;

// This device adds nothing to the document.
int CWrenRev1DeviceDtm::ExtendInformationDocument(IXmlObject*) { return 0; }

// The collection is left as it was passed in.
int CWrenRev1DeviceDtm::GetFeatureItems(DtmLib::ItemCollection&) { return 0; }

int CWrenRev1DeviceDtm::ReservedHook() { return 0; }

DtmLib::TransactionManager* CWrenRev1DeviceDtm::CreateTransactionManager()
{
    // Without memory this gives null instead of throwing, so the caller has to expect a null
    // manager; InitializeHartDataSource does.
    auto* manager = new (std::nothrow) HartLib::HartTransactionManager();
    if (manager != nullptr) manager->SetObserver(this);
    return manager;
}

void CWrenRev1DeviceDtm::SetCommunicationErrorType(DtmLib::CommunicationErrorType type, const std::wstring& text)
{
    // The class name is needed here: an unqualified call would find this same method and recurse
    // without end.
    CDeviceDtmBase::SetCommunicationErrorType(type, text);
}

void CWrenRev1DeviceDtm::ShowProgress(int percent, const std::wstring& text, bool visible)
{
    // Starts empty on each call, so the frame's events are fetched anew and let go on return. For
    // a series of reports, the overload that takes the pointer saves that lookup.
    CComPtr<IDtmEvents> events;
    ShowProgress(percent, text, visible, events);
}

// The caller keeps events between calls: an empty pointer is filled here on first use and reused
// after that. Nothing is returned, so a report that cannot be delivered does not disturb the work
// whose progress it shows.
void CWrenRev1DeviceDtm::ShowProgress(int percent, const std::wstring& text, bool visible, CComPtr<IDtmEvents>& events)
{
    if (!events) {
        HRESULT hr = S_OK;
        events = FrameEventsFromGlobal(hr);
        if (!events) {
            DTM_LOG_ERROR("CWrenRev1DeviceDtm::ShowProgress the frame's events cannot be had hr = " +
                          std::to_string(hr));
            return;
        }
    }
    // The percentage is narrowed to SHORT without being limited, so the caller must keep it in
    // range.
    const HRESULT hr = events->OnProgress(_SystemTag, CComBSTR(text.c_str()), static_cast<SHORT>(percent),
                                          visible ? VARIANT_TRUE : VARIANT_FALSE);
    // A frame that went away is asked afresh next time.
    if (hr == RPC_E_DISCONNECTED || hr == CO_E_OBJNOTCONNECTED) events.Release();
}

std::wstring CWrenRev1DeviceDtm::GetFrameApplicationName() { return _FrameSchemaPath; }

void CWrenRev1DeviceDtm::OnDeviceLost() { NoticeDeviceLost(); }

void CWrenRev1DeviceDtm::InitializeHartDataSource()
{
    DTM_SCOPE_TRACE("CWrenRev1DeviceDtm::InitializeHartDataSource");
    auto dataSource = std::make_unique<CWrenRev1DataSource>();
    // The cast gives null for a missing manager or one of another type, and the observer is then
    // left out. For a manager made by CreateTransactionManager this sets the same observer again.
    if (auto* manager = dynamic_cast<HartLib::HartTransactionManager*>(_TransactionManager)) manager->SetObserver(this);
    // Needs no HART type, so the timeout is set on whatever manager there is.
    if (_TransactionManager != nullptr) _TransactionManager->SetTransactionTimeout(_TransactionTimeOut);
    // Wired while the local pointer still owns it: if this throws, the new data source is freed
    // and _DataSource keeps what it had. The move below hands over the same object, so the address
    // given here stays valid.
    WireHartDataSource(dataSource.get());
    _DataSource = std::move(dataSource);
}

void CWrenRev1DeviceDtm::InitializeProtocolErrorDescription()
{
    DTM_SCOPE_TRACE("CWrenRev1DeviceDtm::InitializeProtocolErrorDescription");
    // The base goes first so that this device's rows replace its entries for the same codes.
    CHartDeviceDtmBase::InitializeProtocolErrorDescription();
    for (const ProtocolErrorRow& row : kProtocolErrors) {
        // Codes with the top bit set become negative keys: 0x800000A4 is stored under -2147483484.
        // A lookup has to use the signed value too. What is stored is a text key, not the text to
        // show.
        _ProtocolErrorDescriptions[static_cast<LONG>(row.code)] = row.textKey;
    }
}

// For a local key, the caller must pass an initialized VARIANT and set found to false beforehand,
// since S_OK alone does not tell whether there was a value: found is only ever set to true here,
// after the copy has succeeded.
HRESULT CWrenRev1DeviceDtm::HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found)
{
    const std::wstring name = DtmLib::BstrText(key);
    if (!IsLocalValueKey(name)) return CHartDeviceDtmBase::HandleGetApplicationData(key, value, found);
    // Checked only for local keys; for the others the pointers go to the base class as they came.
    if (value == nullptr || found == nullptr) return E_POINTER;
    // Held until the copy is done, because HandleSetApplicationData could otherwise replace the
    // value while it is being read.
    const std::lock_guard lock(_LocalValuesLock);
    const auto kept = _LocalValues.find(name);
    if (kept == _LocalValues.end()) return S_OK;  // nothing kept: value and flag stay
    // The caller gets its own copy, and whatever its VARIANT held before is cleared.
    const HRESULT hr = VariantCopy(value, &kept->second);
    if (FAILED(hr)) return hr;
    *found = VARIANT_TRUE;
    return S_OK;
}

// Keeps a local value in memory only, in place of an earlier one under the same key; the base
// class does not hear of it. The caller's VARIANT stays the caller's, as a copy is kept.
HRESULT CWrenRev1DeviceDtm::HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* handled)
{
    const std::wstring name = DtmLib::BstrText(key);
    if (!IsLocalValueKey(name)) return CHartDeviceDtmBase::HandleSetApplicationData(key, value, handled);
    CComVariant copy;
    // Copied before the lock is taken: a failure leaves the earlier value in place, and the lock
    // covers just the short move into the map.
    const HRESULT hr = copy.Copy(&value);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"CWrenRev1DeviceDtm::HandleSetApplicationData the value of " + name + L" cannot be copied");
        return hr;
    }
    {
        const std::lock_guard lock(_LocalValuesLock);
        _LocalValues[name] = std::move(copy);
    }
    // Unlike found in HandleGetApplicationData, this pointer may be null; the value is stored all
    // the same.
    if (handled != nullptr) *handled = VARIANT_TRUE;
    return S_OK;
}
