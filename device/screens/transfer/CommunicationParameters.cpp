/*
 * Moves application data between the DTM and a property page, through two free functions that take
 * the DTM interface and a page class that calls them. On opening and on refresh the page gathers
 * the item names of its controls, asks for each value and passes the results on for display. On
 * apply the changed values go the other way, once the data set is locked. The outcome of a single
 * value travels in the result collection, while a failing HRESULT ends the whole call and the page
 * turns it into a COM exception.
 */
#include "device/screens/transfer/CommunicationParameters.h"

#include "device/screens/CWrenRev1DtmPropertyPage.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComSupport.h"
#include "platform/com/HResult.h"
#include "platform/text/Utf8.h"

#include <algorithm>

namespace Wren {

namespace {

std::wstring CommunicationHrName(HRESULT hr) { return wren::utf8::ToWide(HResultName(hr)); }

}  // namespace

// A key that fails or is not found still gets a result, with an empty value and the failure
// status, and the loop goes on. The results therefore follow the order of names, unless
// E_OUTOFMEMORY ends the call part way.
HRESULT LoadApplicationDataResults(IGenericDtm* dtm, const std::vector<std::wstring>& names,
                                   DtmLib::ItemValueResultCollection& results)
{
    if (dtm == nullptr) return E_POINTER;
    for (const std::wstring& name : names) {
        CComBSTR key(name.c_str());
        if (!key) return E_OUTOFMEMORY;
        CComVariant value;
        VARIANT_BOOL found = VARIANT_FALSE;
        const HRESULT hr = dtm->GetApplicationData(key, &value, &found);
        // A key the business object does not answer leaves "found" false with S_OK: no value.
        const bool answered = SUCCEEDED(hr) && found == VARIANT_TRUE;
        results.Add(DtmLib::ItemValueResult(name, answered ? value : CComVariant(),
                                            answered ? DtmLib::kStatusSuccess : DtmLib::kStatusFailure));
    }
    return S_OK;
}

HRESULT StoreApplicationData(IGenericDtm* dtm, DtmLib::ItemValueCollection& values,
                             DtmLib::ItemResultCollection& results, bool& locked)
{
    // Cleared first, so that the early returns below report the lock as not held.
    locked = false;
    if (dtm == nullptr) return E_POINTER;
    CComPtr<IGenericDtm2> dtm2;
    if (FAILED(dtm->QueryInterface(__uuidof(IGenericDtm2), reinterpret_cast<void**>(&dtm2))) || !dtm2) {
        return E_POINTER;
    }
    VARIANT_BOOL answer = VARIANT_FALSE;
    const HRESULT hr = dtm2->LockDataSet(&answer);
    // Both answers must agree: S_FALSE with VARIANT_TRUE counts as no lock, and so does S_OK with
    // VARIANT_FALSE.
    locked = hr == S_OK && answer == VARIANT_TRUE;
    if (!locked) {
        DTM_LOG_ERROR(L"LockDataSet failed!");
        CComBSTR text(kWriteAccessDeniedText);
        const HRESULT reported = dtm2->ReportErrorMessageToFrame(text);
        if (FAILED(reported)) {
            DTM_LOG_ERROR(L"CommunicationParameters::OnApply ReportErrorMessageToFrame failed hr = " +
                          CommunicationHrName(reported));
        }
        for (const DtmLib::ItemValue& value : values) {
            results.Add(DtmLib::ItemResult(value.name, DtmLib::StatusCode(kStatusDataSetNotLocked)));
        }
        // The refusal is told per value, not by the HRESULT; a failure code here would make
        // WriteHotItems throw.
        return S_OK;
    }
    for (const DtmLib::ItemValue& value : values) {
        CComBSTR key(value.name.c_str());
        // Values before this one are already stored and have their results; the remaining ones get
        // none.
        if (!key) return E_OUTOFMEMORY;
        VARIANT_BOOL handled = VARIANT_FALSE;
        const HRESULT stored = dtm->SetApplicationData(key, value.GetValue(), &handled);
        if (stored == S_OK && handled == VARIANT_TRUE) {
            results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusSuccess));
        } else {
            // The name only: a value here may be a secret.
            DTM_LOG_ERROR(L"CommunicationParameters::OnApply SetApplicationData failed for " + value.name);
            results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusFailure));
        }
    }
    return S_OK;
}

IMPLEMENT_DYNCREATE(CommunicationParameters, DtmLib::DtmPropertyPage)

CommunicationParameters::CommunicationParameters() : DtmLib::DtmPropertyPage(kCommunicationParametersTemplate)
{
    m_psp.hInstance = DeviceResourceModule();
}

CommunicationParameters::~CommunicationParameters() = default;

BOOL CommunicationParameters::OnInitDialog()
{
    static_cast<void>(DtmLib::DtmPropertyPage::OnInitDialog());
    LoadApplicationData();
    return TRUE;
}

void CommunicationParameters::LoadApplicationData()
{
    std::vector<std::wstring> names;
    for (const auto& [name, control] : _DataControls) {
        // Several controls may show the same item; it is asked for once and its one result serves
        // them all.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    DtmLib::ItemValueResultCollection results;
    const HRESULT hr = LoadApplicationDataResults(_GenericDtmPtr, names, results);
    if (FAILED(hr)) _com_issue_error(hr);
    ProcessReadResponse(results);
}

void CommunicationParameters::RefreshDataAsync()
{
    // Without a DTM the load would get E_POINTER and throw, so a refresh that comes too early or
    // during closing does nothing.
    if (_GenericDtmPtr && !_ClosingWindow) LoadApplicationData();
}

void CommunicationParameters::AsyncReadItems(DtmLib::ItemCollection&) { RefreshDataAsync(); }

long CommunicationParameters::WriteHotItems(DtmLib::ItemResultCollection& results)
{
    DtmLib::ItemValueCollection values;
    CollectionHotItems(values);
    bool locked = false;
    const HRESULT hr = StoreApplicationData(_GenericDtmPtr, values, results, locked);
    if (FAILED(hr)) _com_issue_error(hr);
    // Without the lock nothing was stored, so the device tag stays marked as changed.
    if (locked) static_cast<void>(ClearHot(kDeviceTagControl));
    return 0;
}

}  // namespace Wren
