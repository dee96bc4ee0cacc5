// CDeviceDtmBase: application data, the key/value switchboard through which user-interface
// objects, pages, controls, the transaction worker and the handlers read settings and state of
// the DTM and leave values for each other; "CACHE::" keys write into the value cache. Channel
// data and menu items are hooks the base refuses.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/sheet/NotifyCodes.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/registry/RegKey.h"

#include <algorithm>

namespace DtmLib {

namespace {

// HandleSetApplicationData looks for this prefix to tell writes into the value cache from named
// settings. WriteDataToCache builds its keys with the same text, so the two constants have to stay
// equal.
constexpr wchar_t kCacheKey[] = L"CACHE::";
// The prefix has 7 characters, so the key "CACHE::PV" leaves "PV" after the cut. The number has to
// follow any change of the text above.
constexpr std::size_t kCacheKeyLength = 7;
// The value with which a key tells that its item values changed on the device.
constexpr long kCacheExpiryNotice = 888;

// The 32-bit payload of a value: integers and flags as they are, other kinds converted (0 when
// they do not convert).
long Payload(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return value.lVal;
    // A flag keeps its COM form: VARIANT_TRUE comes back as -1, not as 1.
    case VT_BOOL: return value.boolVal;
    case VT_I2: return value.iVal;
    case VT_UI1: return value.bVal;
    default: break;
    }
    // The conversion writes into a variant of its own, so the caller's value stays as it was
    // passed, and whatever the conversion allocates is freed on return.
    CComVariant converted;
    return SUCCEEDED(converted.ChangeType(VT_I4, &value)) ? converted.lVal : 0;
}

// A BSTR is taken directly and other kinds go through the COM conversion. A value that does not
// convert gives an empty text, which the user-interface handle keys below treat as a cleared
// handle.
std::wstring TextOf(const VARIANT& value)
{
    if (value.vt == VT_BSTR) return BstrText(value.bstrVal);
    CComVariant converted;
    return SUCCEEDED(converted.ChangeType(VT_BSTR, &value)) ? BstrText(converted.bstrVal) : std::wstring();
}

void SetLong(VARIANT* value, long number)
{
    // Clearing first frees what the caller's variant still holds, for example a BSTR. The variant
    // must therefore be initialised when it comes in, and a caller that needs its old content has
    // to read it before this call.
    VariantClear(value);
    value->vt = VT_I4;
    value->lVal = number;
}

void SetFlag(VARIANT* value, bool flag)
{
    VariantClear(value);
    value->vt = VT_BOOL;
    value->boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetText(VARIANT* value, const std::wstring& text)
{
    VariantClear(value);
    value->vt = VT_BSTR;
    // The new string belongs to the variant, so whoever receives it frees it with VariantClear.
    // Passing the length keeps characters behind an embedded null.
    value->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

}  // namespace

// The key is compared with one name after the other and the first match answers. Branches that run
// to the end report the key as found; those that return early have decided the flag themselves or
// leave it as the caller set it.
HRESULT CDeviceDtmBase::HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found)
{
    if (value == nullptr || found == nullptr) return E_POINTER;
    const std::wstring name = BstrText(key);
    if (name == L"CHECK_BOX_STATUS") {
        // The variant is input and output here. The id has to be taken out before SetLong
        // overwrites it: id 12 goes in, 1 comes out when 12 is in the list of checked boxes,
        // otherwise 0.
        const long id = Payload(*value);
        SetLong(value, std::find(_CheckedBoxes.begin(), _CheckedBoxes.end(), id) != _CheckedBoxes.end() ? 1 : 0);
    } else if (name == kDtmStateMachineKey) {
        SetLong(value, static_cast<std::int32_t>(_DtmState));
    } else if (name == L"DATA_MODE") {
        SetFlag(value, _ConnectionStatus == kConnectionConnected);
    } else if (name == L"DTM_LOGFILE_PATH") {
        // With logging switched off the key counts as not found, and the value stays as it came
        // in.
        if (!_EnableLog) {
            *found = VARIANT_FALSE;
            return S_OK;
        }
        SetText(value, _LogConfigFile);
    } else if (name == L"DTM_LOG_DIRECTORY_PATH") {
        SetText(value, GetLogDirectory());
    } else if (name == L"DTM_LOG_LIFE") {
        // This number is answered as VT_INT, while SetLong would give VT_I4, so a caller that
        // tests the type sees a difference.
        VariantClear(value);
        value->vt = VT_INT;
        value->intVal = static_cast<int>(_LogLife);
    } else if (name == kActiveControlsCountKey) {
        SetLong(value, static_cast<long>(_ContainerMap.size()));
    } else if (name == L"PARAM_REG_PATH") {
        SetText(value, _RegistryKey);
    } else if (name == L"EnableLog") {
        SetFlag(value, _EnableLog);
    } else if (name == L"SimulateIOInProgress") {
        CRegKey settings;
        std::wstring text;
        // The registry is read again on each request for this key. If the key does not open or the
        // value cannot be read, the flag keeps its last state and that is answered. The text "1"
        // gives true; "0", "2" and "yes" give false.
        if (settings.Open(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + _RegistryKey).c_str(), KEY_READ) == ERROR_SUCCESS &&
            ReadRegistryText(settings, L"SimulateIOInProgress", text)) {
            _SimulateIOInProgress = std::wcstol(Trim(text).c_str(), nullptr, 10) == 1;
        }
        SetFlag(value, _SimulateIOInProgress);
    } else if (name == L"PARAM_PREPARE_TO_RELEASE_CALLED") {
        SetFlag(value, _PrepareToReleaseCalled != 0);
    } else if (name == L"PARAM_GET_CONNECTION_STATUS") {
        // The status goes into the value in any case, while the found flag tells whether it
        // differs from not connected. The early return is needed because the end of the method
        // would set the flag to true.
        SetLong(value, _ConnectionStatus);
        *found = _ConnectionStatus != kConnectionNotConnected ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    } else if (name == L"PARAM_GET_DTM_NAME") {
        SetText(value, _DtmName);
    } else if (name == L"DTM_WRITE_FROM_DTM") {
        VariantClear(value);
        value->vt = VT_BOOL;
        // The low 16 bits become the flag unchanged: a stored -1 is masked to 0xFFFF, which is
        // VARIANT_TRUE again, and a stored 0 stays false.
        value->boolVal = static_cast<VARIANT_BOOL>(_WriteFromDtm & 0xFFFF);
    } else if (name == L"DOWNLOAD_LIST") {
        SetLong(value, _DownloadListFlag);
    } else {
        return S_OK;  // a key served nowhere leaves value and flag as they are
    }
    *found = VARIANT_TRUE;
    return S_OK;
}

// The order of the tests matters. Keys tested before the 888 notice store that number like any
// other value; under keys tested after it, the cache keys included, an integer 888 is a notice and
// is not stored. Branches that do not set the found flag leave the caller's value in it.
HRESULT CDeviceDtmBase::HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* found)
{
    if (found == nullptr) return E_POINTER;
    const std::wstring name = BstrText(key);
    if (name == L"DOWNLOAD_ITEM") {
        const std::wstring item = TextOf(value);
        // The list holds an item once, however often it is reported, so one erase by
        // INITIAL_DOWNLOAD_ITEM is enough to take it out.
        if (std::find(_DownloadItems.begin(), _DownloadItems.end(), item) == _DownloadItems.end()) {
            _DownloadItems.push_back(item);
        }
        *found = VARIANT_TRUE;
    } else if (name == L"INITIAL_DOWNLOAD_ITEM") {
        // This key takes the item out of the list again; an item that is not there changes
        // nothing.
        std::erase(_DownloadItems, TextOf(value));
        *found = VARIANT_TRUE;
    } else if (name == L"INITIAL_CHECKED_BOX") {
        // This is the counterpart of CHECK_BOX_STATUS: it removes the id, and a later query for
        // that id answers 0.
        std::erase(_CheckedBoxes, Payload(value));
        *found = VARIANT_TRUE;
    } else if (name == L"CHECK_BOX_STATUS") {
        const long id = Payload(value);
        if (std::find(_CheckedBoxes.begin(), _CheckedBoxes.end(), id) == _CheckedBoxes.end()) {
            _CheckedBoxes.push_back(id);
        }
        *found = VARIANT_TRUE;
    } else if (name == L"DOWNLOAD_LIST") {
        _DownloadListFlag = Payload(value);
        *found = VARIANT_TRUE;
    } else if (name == L"DTM_WRITE_FROM_DTM") {
        _WriteFromDtm = Payload(value);
    } else if (value.vt == VT_I4 && value.lVal == kCacheExpiryNotice) {
        // Only an integer 888 is the notice: a value 888 of another type written under a cache
        // key is a value like any other.
        if (_TransactionManager != nullptr) _TransactionManager->NotifyApplicationDataChanged(name);
    } else if (name == L"ONLINE_UI_HANDLE") {
        // An empty variant leaves the stored handle alone, whereas an empty string clears it. The
        // test below looks at the stored handle, so it also runs when nothing was assigned.
        if (value.vt != VT_EMPTY) _OnlineUiHandle = TextOf(value);
        // A user interface that goes clears its handle, possibly after its release.
        if (_OnlineUiHandle.empty()) ForgetGuiRequestsOfClosedModes();
    } else if (name == L"OFFLINE_UI_HANDLE") {
        // Here an empty variant becomes an empty text and clears the handle, unlike the online key
        // above.
        _OfflineUiHandle = TextOf(value);
        if (_OfflineUiHandle.empty()) ForgetGuiRequestsOfClosedModes();
    } else if (name == L"SET_CHECK_IS_DIRTY") {
        // Just a VT_BOOL holding VARIANT_TRUE marks the edits as dirty; another type, such as an
        // integer 1, clears the mark.
        _CheckIsDirty = value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
        *found = VARIANT_TRUE;
    } else if (name == kDirtyEditsTargetKey) {
        // Edits meant for the device win over edits meant for the data set. If one page reports
        // the device and a later one the data set, the target stays the device.
        // CheckUnsavedChanges sets it back to unknown before it asks the pages.
        if (value.vt == VT_BSTR && TextOf(value) == kDirtyEditsToDevice) {
            _DirtyEditsTarget = DirtyEditsTarget::Device;
        } else if (_DirtyEditsTarget != DirtyEditsTarget::Device) {
            _DirtyEditsTarget = DirtyEditsTarget::DataSet;
        }
        *found = VARIANT_TRUE;
    } else if (name.find(kCacheKey) != std::wstring::npos) {
        // The key "CACHE::PV" writes the item "PV"; a key that is nothing but the prefix writes
        // under the empty name.
        const std::wstring item = name.size() > kCacheKeyLength ? name.substr(kCacheKeyLength) : std::wstring();
        // In each state other than connected the write goes to the offline store. The pointer is
        // borrowed; the members keep ownership.
        DataSource* source = _ConnectionStatus == kConnectionConnected ? _DataSource.get() : _OffLineDataStore.get();
        if (source != nullptr) {
            // The entry is stamped with the clock of the source that holds it, as
            // FeaturesReadCallback does.
            source->UpdateCacheValue(item, source->CurrentTime(), value);
        } else {
            DTM_LOG_ERROR(L"CDeviceDtmBase::HandleSetApplicationData no data source for " + name);
        }
    }
    return S_OK;
}

// The item name alone is passed on. The variant argument is not used, so the caller's variant
// stays as it is, and without a configuration the answer is E_FAIL.
HRESULT CDeviceDtmBase::GetMenuItem(BSTR itemName, VARIANT*)
{
    if (_Configuration == nullptr) return E_FAIL;
    return _Configuration->GetMenuItem(itemName);
}

}  // namespace DtmLib
