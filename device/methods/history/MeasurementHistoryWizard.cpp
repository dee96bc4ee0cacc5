/*
 * Reads one record from the device after a page has written the search, and shows it on the page
 * that fits its status. FetchRecord leads: it checks the answer, then has the values stored, the
 * time converted, the status classified and the text key chosen, in that order, since each step
 * uses what the earlier ones left behind. The method values, the date converter and the status
 * members are the shared state, and they keep the last good record when a later read fails. The
 * text functions read that state and do not go back to the device.
 */
#include "device/methods/history/MeasurementHistoryWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/WizardStart.h"
#include "device/methods/history/HistoryNames.h"
#include "device/model/ItemValues.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodPage.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/WideFormat.h"

namespace MH = Wren::History;

IMPLEMENT_DYNCREATE(MeasurementHistoryWizard, DtmLib::DtmMethodWizard)

namespace {

// Stores the same 32 bits as an unsigned number, so a time of -1 becomes 4294967295 in the
// variant.
_variant_t UIntValue(std::int32_t value)
{
    _variant_t variant;
    // Type and member are set by hand and must agree. VT_UINT owns no memory, so the variant has
    // nothing to free.
    variant.vt = VT_UINT;
    variant.uintVal = static_cast<UINT>(value);
    return variant;
}

}  // namespace

MeasurementHistoryWizard::~MeasurementHistoryWizard() = default;

BOOL MeasurementHistoryWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("MeasurementHistoryWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    // Replaces a converter that Converter() may have made earlier, so a reference taken before
    // this point must not be kept.
    m_converter = std::make_unique<MeasurementDateConverter>();
    // Every search is a write: a write-protected or locked device takes none, which the method
    // tells before its first page rather than after it.
    if (Wren::ShowProtectionPage(*this, MH::kWriteProtectedPage, MH::kLockedPage, kAbortOnErrorBroadCastPage))
        return FALSE;
    return TRUE;
}

// Hands out the same object on later calls, so the date fields set by FromSeconds are still there
// when a page asks for its text.
MeasurementDateConverter& MeasurementHistoryWizard::Converter()
{
    if (!m_converter) m_converter = std::make_unique<MeasurementDateConverter>();
    return *m_converter;
}

int MeasurementHistoryWizard::MethodInteger(const wchar_t* name)
{
    return CWrenRev1DtmMethodPage::AsInteger(GetMethodValue(name).GetValueRef());
}

std::wstring MeasurementHistoryWizard::Translate(const std::wstring& key)
{
    CComBSTR text;
    // Compares with S_OK rather than using SUCCEEDED, so S_FALSE also falls back to the key. An
    // empty but non-null translation is returned as it is.
    if (!genericDtm || genericDtm->GetString(CComBSTR(key.c_str()), &text) != S_OK || !text) return key;
    return wren::BstrToWString(text);
}

// Expects a value of 0 or more, as the date parts are after FromSeconds.
std::wstring MeasurementHistoryWizard::TwoDigits(int value)
{
    std::wstring text = FormatWide(L"%d", value);
    return value <= 9 ? L"0" + text : text;
}

std::wstring MeasurementHistoryWizard::ValueText(const VARIANT& value, const wchar_t* format)
{
    CComVariant text;
    // A text is checked for a NaN spelling as it stands; other types are first turned into text
    // for the same check. If that conversion fails, the numeric one below decides.
    if (value.vt == VT_BSTR) {
        if (IsNanValueString(wren::BstrToWString(value.bstrVal))) return L"NaN";
    } else if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.bstrVal != nullptr &&
               IsNanValueString(wren::BstrToWString(text.bstrVal))) {
        return L"NaN";
    }
    CComVariant number;
    // VT_EMPTY needs its own test: VariantChangeType would turn it into 0, and a missing value
    // would look like a measured one.
    if (value.vt == VT_EMPTY || FAILED(VariantChangeType(&number, &value, 0, VT_R4))) return L"NaN";
    // A float NaN is the one value that differs from itself.
    if (number.fltVal != number.fltVal) return L"NaN";
    // The width pads short numbers: 7.5 with "%4.1f" gives " 7.5".
    return FormatWide(format, static_cast<double>(number.fltVal));
}

// Uses the date the converter holds now, so FromSeconds must have run for the record wanted; a new
// converter gives 2000-01-01 00:00.
std::wstring MeasurementHistoryWizard::GetDateTimeText(const std::wstring& key)
{
    const MeasurementDateConverter& date = Converter();
    return FormatWide(Translate(key), TwoDigits(date.month), TwoDigits(date.day), date.year, TwoDigits(date.hour),
                      TwoDigits(date.minute));
}

std::wstring MeasurementHistoryWizard::GetUnitLabel(const std::wstring& enumeration, const std::wstring& code)
{
    DtmLib::EnumerationDefinition* definition =
        configurationHelper != nullptr ? configurationHelper->GetEnumerationDefinition(enumeration) : nullptr;
    // Without a definition the unit is empty, and the record text shows the value with no unit.
    if (definition == nullptr) return {};
    return Translate(definition->GetEnumLabel(code));
}

// Needs a stored record and a converted date. The key must come from RecordTextKey, or match its
// choice, because the number of arguments depends on the CJC units.
std::wstring MeasurementHistoryWizard::FormatRecordText(const std::wstring& key)
{
    const MeasurementDateConverter& date = Converter();
    auto value = [this](const wchar_t* name, const wchar_t* format) {
        return ValueText(GetMethodValue(name).GetValueRef(), format);
    };
    auto unit = [this](const wchar_t* enumeration, const wchar_t* name) {
        // The code is looked up as decimal text, so the integer 250 becomes L"250".
        return GetUnitLabel(enumeration, std::to_wstring(MethodInteger(name)));
    };
    const std::wstring sensor = value(MH::kSensorValue, L"%4.1f");
    const std::wstring cjc = value(MH::kCjcValue, L"%4.1f");
    const std::wstring ambient = value(MH::kAmbientValue, L"%6.1f");
    const std::wstring battery = value(MH::kBatteryValue, L"%6.1f");
    const std::wstring sensorUnit = unit(L"sensor1_digital_units", MH::kSensorUnits);
    const std::wstring cjcUnit = unit(L"cjc_digital_units", MH::kCjcUnits);
    const std::wstring ambientUnit = unit(L"ambient_digital_units", MH::kAmbientUnits);
    const std::wstring format = Translate(key);
    // The same test adds "_250" to the key in RecordTextKey. Both must change together: this
    // branch passes twelve arguments, the other ten, and a mismatch would put the ambient value in
    // the place of the CJC value or the reverse.
    if (MethodInteger(MH::kCjcUnits) != MH::kNoCjcUnits) {
        return FormatWide(format, TwoDigits(date.month), TwoDigits(date.day), date.year, TwoDigits(date.hour),
                          TwoDigits(date.minute), sensor, sensorUnit, cjc, cjcUnit, ambient, ambientUnit, battery);
    }
    return FormatWide(format, TwoDigits(date.month), TwoDigits(date.day), date.year, TwoDigits(date.hour),
                      TwoDigits(date.minute), sensor, sensorUnit, ambient, ambientUnit, battery);
}

// Must run before FromSeconds and ClassifyRecordStatus, which read the seconds and status members
// set here. It expects a result for each record item, which FetchRecord checks beforehand.
void MeasurementHistoryWizard::StoreRecordValues(DtmLib::ItemValueResultCollection results)
{
    DTM_SCOPE_TRACE("MeasurementHistoryWizard::StoreRecordValues");
    auto integer = [&results](const wchar_t* name) {
        return CWrenRev1DtmMethodPage::AsInteger(results[name].GetValueRef());
    };
    for (const wchar_t* name : MH::kRecordItems) {
        const std::wstring item = name;
        if (item == MH::kReadTime) {
            const std::int32_t time = integer(name);
            // The method value is unsigned while the converter gets the signed number, which
            // FromSeconds relies on to treat negative times as before 2000.
            SetMethodValue(DtmLib::ItemValue(item, UIntValue(time)));
            Converter().seconds = time;
        } else if (item == MH::kDeviceStatus || item == MH::kSpecificStatus0 || item == MH::kSpecificStatus1 ||
                   item == MH::kSpecificStatus2 || item == MH::kSpecificStatus3 || item == MH::kTimeStatus) {
            const int value = integer(name);
            SetMethodValue(DtmLib::ItemValue(item, CWrenRev1DtmMethodPage::IntValue(value)));
            if (item == MH::kDeviceStatus) m_deviceStatus = value;
            if (item == MH::kSpecificStatus0) m_specificStatus0 = value;
            if (item == MH::kSpecificStatus1) m_specificStatus1 = value;
            if (item == MH::kSpecificStatus2) m_specificStatus2 = value;
            if (item == MH::kSpecificStatus3) m_specificStatus3 = value;
            if (item == MH::kTimeStatus) m_timeStatus = value;
        } else {
            // Kept as received, not turned into an integer, so that ValueText can still tell an
            // empty or NaN value from a number.
            SetMethodValue(DtmLib::ItemValue(item, results[name].GetValueRef()));
        }
    }
}

// The first match wins, so the order of the tests is the priority. A device status of 0xA0 has
// 0x80 set and gives class 1, although its 0x20 alone would give class 3; a specific status 1 of
// 0x64 gives class 2 before its 0x04 is looked at.
void MeasurementHistoryWizard::ClassifyRecordStatus()
{
    if ((m_deviceStatus & 0x80) != 0) {
        m_statusClass = 1;
    } else if ((m_specificStatus1 & 0x60) != 0 || (m_specificStatus0 & 0x10) != 0) {
        m_statusClass = 2;
    } else if ((m_deviceStatus & 0x62) != 0 || (m_specificStatus0 & 0x20) != 0 || (m_specificStatus1 & 0x04) != 0 ||
               (m_specificStatus2 & 0x80) != 0 || (m_specificStatus3 & 0x20) != 0) {
        m_statusClass = 3;
    } else {
        // Bits outside the masks do not count: a device status of 0x10 with the other bytes 0 ends
        // here.
        m_statusClass = 0;
    }
    SetMethodValue(DtmLib::ItemValue(MH::kStatusClass, CWrenRev1DtmMethodPage::IntValue(m_statusClass)));
}

// Call it after StoreRecordValues and ClassifyRecordStatus. Class 3 with time status 1 and CJC
// units 250 gives "found_record_network_time_date_label1_250".
std::wstring MeasurementHistoryWizard::RecordTextKey()
{
    const bool noCjc = MethodInteger(MH::kCjcUnits) == MH::kNoCjcUnits;
    const bool network = m_timeStatus == 1;
    std::wstring key;
    if (m_statusClass == 0) {
        key = network ? L"found_record_network_time_date_label" : L"found_record_uncertain_time_date_label";
    } else {
        key = network ? L"found_record_network_time_date_label1" : L"found_record_uncertain_time_date_label2";
    }
    return noCjc ? key + L"_250" : key;
}

void MeasurementHistoryWizard::ShowRecordOn(const wchar_t* pageName, const std::wstring& key)
{
    // Without the page nothing is formatted and the current page stays active.
    DtmLib::DtmMethodPage* page = GetPageByName(pageName);
    if (page == nullptr) return;
    page->SetMessage(FormatRecordText(key));
    SetActivePageByName(pageName);
}

void MeasurementHistoryWizard::ShowFoundRecord(const std::wstring& key) { ShowRecordOn(MH::kFoundRecordPage, key); }

void MeasurementHistoryWizard::ShowFoundRecordWithStatus(const std::wstring& key)
{
    ShowRecordOn(MH::kFoundRecordWithStatusPage, key);
}

void MeasurementHistoryWizard::FetchRecord()
{
    DTM_SCOPE_TRACE("MeasurementHistoryWizard::FetchRecord");
    // Leaves the current page active; the log entry is the sole sign of it.
    if (readWrite == nullptr) {
        DTM_LOG_ERROR("MeasurementHistoryWizard::FetchRecord no data access");
        return;
    }
    {
        DtmLib::ItemCollection items;
        items.Add(DtmLib::Item(MH::kBatteryNotMapped));
        DtmLib::ItemValueResultCollection discarded;
        (void)readWrite->ReadItems(items, discarded);
    }
    DtmLib::ItemCollection items;
    for (const wchar_t* name : MH::kRecordItems) items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    (void)readWrite->ReadItems(items, results);
    DtmLib::StatusCode status;
    (void)CheckReadResults(results, &status);
    // A record item without its result is no record.
    if (status.IsSuccess()) {
        // StoreRecordValues looks up these names without checking, so a gap in the answer has to
        // be caught here.
        for (const wchar_t* name : MH::kRecordItems) {
            if (!results.Contains(name)) status = DtmLib::kStatusFailure;
        }
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(L"MeasurementHistoryWizard::FetchRecord read failed " + FormatWide(L"0x%08X", status.GetCode()));
        CComBSTR description;
        if (genericDtm)
            (void)genericDtm->GetProtocolErrorDescription(static_cast<LONG>(status.GetCode()), &description);
        const std::wstring text = wren::BstrToWString(description);
        // These answers return before anything is stored, so the page that Next leads back to
        // still finds the values and date of the record before.
        if (status.GetCode() == MH::kStatusAllRead || status.GetCode() == MH::kStatusStoreEmpty) {
            DtmLib::DtmMethodPage* page = GetPageByName(MH::kResponsePage);
            if (page == nullptr) return;
            page->SetMessage(text);
            switch (MethodInteger(MH::kPreviousPage)) {
            case MH::kFromStatusPage: page->SetNextPage(MH::kFoundRecordWithStatusPage); break;
            case MH::kFromFoundPage: page->SetNextPage(MH::kFoundRecordPage); break;
            case MH::kFromStatusListPage: page->SetNextPage(MH::kStatusListPage); break;
            default: page->SetNextPage(MH::kCompletePage); break;
            }
            SetActivePageByName(MH::kResponsePage);
            return;
        }
        // SetAbortMessage takes this page class, so a missing page or one of another class ends
        // the fetch here.
        auto* abortPage = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(kAbortOnErrorBroadCastPage));
        if (abortPage == nullptr) return;
        CWrenRev1DtmMethodPage::SetAbortMessage(abortPage, text);
        abortPage->SetNextPage(MH::kCancelPage);
        SetActivePageByName(kAbortOnErrorBroadCastPage);
        return;
    }
    // Storing sets the converter's seconds, which FromSeconds then uses up while filling the date
    // fields. The raw time stays available as the "read_time" method value.
    StoreRecordValues(results);
    Converter().FromSeconds();
    ClassifyRecordStatus();
    const std::wstring key = RecordTextKey();
    if (m_statusClass == 0) {
        ShowFoundRecord(key);
    } else {
        ShowFoundRecordWithStatus(key);
    }
}
