// CHartDeviceDtmBase: the HART part of the persisted state and the HART application-data keys.
//
// A stream is read back strictly in the written order, so every pair is always written:
// "OffLineData" is an empty text when there is no offline data source.
#include "hartlib/HartDeviceDtmBase.h"

#include "hartlib/ChannelConfigurationText.h"

#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/data/PersistManager.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/text/Utf8.h"

#include <stdexcept>
#include <string>

namespace HartLib {

namespace {

// WriteToStream and ReadFromStream share these names, so the two sides of a pair cannot drift
// apart; a new pair needs the same place in both sequences.
constexpr wchar_t kBusAddressName[] = L"BusAddress";
constexpr wchar_t kDeviceTagName[] = L"DeviceTag";
constexpr wchar_t kAddress1Name[] = L"Address1";
constexpr wchar_t kAddress2Name[] = L"Address2";
constexpr wchar_t kAddress3Name[] = L"Address3";
constexpr wchar_t kOffLineDataName[] = L"OffLineData";
constexpr wchar_t kChannelDataName[] = L"ChannelData";
constexpr wchar_t kConversionFailed[] =
    L"CHartDeviceDtmBase::HandleSetApplicationData Failed to chanege the variant type \t\t\t\t\t\t\t\t  for ";

// Only logs, so the caller carries on after a failure. Success codes other than S_OK are not zero
// and are logged too.
void LogFailure(const char* text, long hr)
{
    if (hr != 0) DTM_LOG_ERROR(std::string(text) + std::to_string(hr));
}

}  // namespace

// A failed write does not end the sequence: the later pairs are still written, which keeps the
// order that ReadFromStream relies on. The result returned is that of the last write, ChannelData.
HRESULT CHartDeviceDtmBase::WriteToStream(DtmLib::PersistManager& persist)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::WriteToStream");
    (void)CDeviceDtmBase::WriteToStream(persist);

    // The cast selects the VT_I2 form of the variant, the type that ReadFromStream asks for under
    // this name.
    CComVariant busAddress(static_cast<short>(_BusAddress));
    LogFailure("CHartDeviceDtmBase::WriteToStream PersistMngr.Write BussAddress Failed hr = ",
               persist.Write(kBusAddressName, busAddress));
    CComVariant deviceTag(_DeviceTag.c_str());
    LogFailure("CHartDeviceDtmBase::WriteToStream PersistMngr.Write DeviceTag Failed hr = ",
               persist.Write(kDeviceTagName, deviceTag));
    const struct {
        const wchar_t* name;
        unsigned char value;
        const char* failure;
    } addresses[] = {
        {kAddress1Name, _Address1, "CHartDeviceDtmBase::WriteToStream PersistMngr.Write _Address1 Failed hr = "},
        {kAddress2Name, _Address2, "CHartDeviceDtmBase::WriteToStream PersistMngr.Write _Address2 Failed hr = "},
        {kAddress3Name, _Address3, "CHartDeviceDtmBase::WriteToStream PersistMngr.Write _Address3 Failed hr = "},
    };
    for (const auto& address : addresses) {
        // An unsigned char makes a VT_UI1 variant, again the type the read side expects, so an
        // address normally loads without conversion.
        CComVariant value(address.value);
        LogFailure(address.failure, persist.Write(address.name, value));
    }

    std::wstring offLineData;
    // The cast gives null both when there is no store and when the store is of another kind.
    // Either way the text stays empty and the pair is still written below.
    if (auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(_OffLineDataStore.get())) {
        offLineData = offline->GetXML();
    } else {
        DTM_LOG_ERROR("CHartDeviceDtmBase::WriteToStream OffLine Data Source Null");
    }
    CComVariant offLineValue(offLineData.c_str());
    (void)persist.Write(kOffLineDataName, offLineValue);

    // The configuration is held as UTF-8 but stored as wide text; ReadFromStream converts it back
    // with FromWide.
    CComVariant channelData(wren::utf8::ToWide(_ChannelConfiguration).c_str());
    return persist.Write(kChannelDataName, channelData);
}

// Bus address, tag and addresses are lenient: a failed read is logged and the member keeps its
// present value, while a value of an unusable type throws. OffLineData and ChannelData are strict,
// and without a usable text the load ends in an exception.
HRESULT CHartDeviceDtmBase::ReadFromStream(DtmLib::PersistManager& persist)
{
    DTM_SCOPE_TRACE("CHartDeviceDtmBase::ReadFromStream");
    LogFailure("CHartDeviceDtmBase::ReadFromStream CDeviceDtmBase::ReadFromStream Failed hr = ",
               CDeviceDtmBase::ReadFromStream(persist));

    // A value of another type than written is converted; one that cannot be is a failed read, as
    // is none at all (a flipped type word reads as empty: it would load as an empty text or 0).
    auto read = [&persist](const wchar_t* name, VARTYPE type, CComVariant& value, const char* failure,
                           ULONG maxTextBytes = kMaxStringRecordBytes) {
        // One variant serves several pairs in turn, so the value of the pair before is released
        // first and cannot be taken for this one.
        value.Clear();
        const long hr = persist.Read(name, value, maxTextBytes);
        LogFailure(failure, hr);
        // A bus address stored as the 32-bit number 5 becomes a VT_I2 5 here, while the text "abc"
        // cannot be converted and throws. VT_EMPTY has to be tested separately because ChangeType
        // would accept it.
        if (hr == S_OK && value.vt != type) {
            // Copied before the conversion is tried, so that the exception describes the value as
            // it was stored.
            const CComVariant stored(value);
            if (value.vt == VT_EMPTY || FAILED(value.ChangeType(type))) {
                DTM_LOG_ERROR(std::string(failure) + std::to_string(DISP_E_TYPEMISMATCH));
                DtmLib::ThrowWrongType(name, stored, type == VT_BSTR ? L"text" : L"a whole number");
            }
        }
        // Only S_OK lets the caller assign its member; any other success code counts as not read.
        return hr == S_OK;
    };

    CComVariant value;
    if (read(kBusAddressName, VT_I2, value, "CHartDeviceDtmBase::ReadFromStream BusAddress Failed hr = ")) {
        _BusAddress = value.iVal;
    }
    DTM_LOG_DEBUG("CHartDeviceDtmBase::ReadFromStream _BusAddress = " + std::to_string(_BusAddress));
    // A longer tag is refused before its text is read (UTF-16, a terminator).
    constexpr ULONG kMaxDeviceTagBytes = 2 * kMaxDeviceTagLength + 2;
    if (read(kDeviceTagName, VT_BSTR, value,
             "CHartDeviceDtmBase::ReadFromStream DeviceTag Failed hr = ", kMaxDeviceTagBytes)) {
        // Counted again in characters, because a value converted from another type has its text
        // length only now.
        if (SysStringLen(value.bstrVal) > kMaxDeviceTagLength) {
            throw DtmLib::PersistReadError(
                std::wstring(L"the value ") + kDeviceTagName + L" is " + std::to_wstring(SysStringLen(value.bstrVal)) +
                L" characters long, more than the " + std::to_wstring(kMaxDeviceTagLength) + L" a tag may have");
        }
        _DeviceTag = DtmLib::BstrText(value.bstrVal);
    }
    if (read(kAddress1Name, VT_UI1, value, "CHartDeviceDtmBase::ReadFromStream Address1 Failed hr = ")) {
        _Address1 = value.bVal;
    }
    if (read(kAddress2Name, VT_UI1, value, "CHartDeviceDtmBase::ReadFromStream Address2 Failed hr = ")) {
        _Address2 = value.bVal;
    }
    if (read(kAddress3Name, VT_UI1, value, "CHartDeviceDtmBase::ReadFromStream Address3 Failed hr = ")) {
        _Address3 = value.bVal;
    }
    // The lambda is not used here: no conversion is tried, and the type check below decides
    // instead of the read's result. Clearing first keeps the tag or address read before from
    // reaching that check.
    value.Clear();
    (void)persist.Read(kOffLineDataName, value);
    // A damaged data set fails the load: the template's defaults must not pass for the user's data.
    // That includes none at all (a flipped type word reads as empty, or an empty text): only a DTM
    // without an offline data set saves an empty text, and only such a DTM takes one back.
    if (value.vt != VT_BSTR) DtmLib::ThrowWrongType(kOffLineDataName, value, L"text");
    // Four cases follow. Empty text without a data source loads nothing and is accepted; empty
    // text with one throws; text with a data source is handed to LoadXmlBstr; text without one
    // throws with the reason preset in why.
    auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(_OffLineDataStore.get());
    if (SysStringLen(value.bstrVal) == 0 && offline != nullptr) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::ReadFromStream OffLineData is empty");
        throw DtmLib::PersistReadError(std::wstring(L"the value ") + kOffLineDataName +
                                       L" is empty: it holds no offline data set");
    }
    if (SysStringLen(value.bstrVal) != 0) {
        std::wstring why = L"the DTM has no offline data set to load it into";
        if (offline == nullptr || offline->LoadXmlBstr(value.bstrVal, &why) != VARIANT_TRUE) {
            DTM_LOG_ERROR("CHartDeviceDtmBase::ReadFromStream OffLineData is not an offline data set");
            throw DtmLib::PersistReadError(std::wstring(L"the value ") + kOffLineDataName +
                                           L" is not an offline data set: " + why);
        }
    }
    DTM_LOG_DEBUG(L"CHartDeviceDtmBase::ReadFromStream _DeviceTag = " + _DeviceTag);
    value.Clear();
    // The type is checked whatever the result says, so a read that delivers no value throws
    // instead of clearing the configuration. The result is kept because it is what the method
    // returns.
    const long hr = persist.Read(kChannelDataName, value);
    if (value.vt != VT_BSTR) {
        const CComVariant stored(value);
        if (value.vt == VT_EMPTY || FAILED(value.ChangeType(VT_BSTR))) {
            DtmLib::ThrowWrongType(kChannelDataName, stored, L"text");
        }
    }
    // The explicit length keeps embedded null characters and turns a null BSTR into an empty view.
    std::string channels = wren::utf8::FromWide(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal)));
    value.Clear();
    // The text is checked while still in a local, so _ChannelConfiguration is replaced only by a
    // configuration that was accepted.
    if (const std::string fault = ChannelConfigurationFault(channels); !fault.empty()) {
        DTM_LOG_ERROR("CHartDeviceDtmBase::ReadFromStream ChannelData is refused: " + fault);
        throw DtmLib::PersistReadError(std::wstring(L"the value ") + kChannelDataName +
                                       L" is no channel configuration: " + wren::utf8::ToWide(fault));
    }
    _ChannelConfiguration = std::move(channels);
    (void)HandleInitializeChannel(ChannelInitializeLoad);
    return hr;
}

// The channel module key returns at once with value and found untouched. Every other key goes on
// to the base class, including those answered here, and the base class's result is returned.
HRESULT CHartDeviceDtmBase::HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found)
{
    const std::wstring name = DtmLib::BstrText(key);
    if (name == kChannelModuleDataKey) return 0;
    if (value != nullptr && found != nullptr) {
        // Stays null when the key is not one of the three addresses, which leads on to the tag
        // test.
        const unsigned char* address = name == kAddress1Key   ? &_Address1
                                       : name == kAddress2Key ? &_Address2
                                       : name == kAddress3Key ? &_Address3
                                                              : nullptr;
        if (address != nullptr) {
            // Releases what the caller's variant held, so the caller must pass an initialised one.
            VariantClear(value);
            value->vt = VT_UI1;
            value->bVal = *address;
            *found = VARIANT_TRUE;
        } else if (name == kDeviceTagKey) {
            VariantClear(value);
            value->vt = VT_BSTR;
            // A newly allocated string that passes to the caller, who frees it by clearing the
            // variant.
            value->bstrVal = SysAllocString(_DeviceTag.c_str());
            *found = VARIANT_TRUE;
        }
    }
    return CDeviceDtmBase::HandleGetApplicationData(key, value, found);
}

// Address and tag keys are finished here and never reach the base class. If a value is refused,
// the member keeps its old content and handled is not set.
HRESULT CHartDeviceDtmBase::HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* handled)
{
    const std::wstring name = DtmLib::BstrText(key);
    struct AddressKey {
        const wchar_t* key;
        unsigned char* member;
        const wchar_t* label;
    };
    const AddressKey addresses[] = {
        {kAddress1Key, &_Address1, L"Address1 "},
        {kAddress2Key, &_Address2, L"Address2 "},
        {kAddress3Key, &_Address3, L"Address3 "},
    };
    for (const AddressKey& address : addresses) {
        if (name != address.key) continue;
        CComVariant converted;
        // Text such as "17" is accepted and becomes 17, while 300 does not fit a byte and fails
        // with an overflow result.
        const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_UI1);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(kConversionFailed + std::wstring(address.label));
            return hr;
        }
        *address.member = converted.bVal;
        if (handled != nullptr) *handled = VARIANT_TRUE;
        return 0;
    }
    if (name == kDeviceTagKey) {
        CComVariant converted;
        const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(kConversionFailed + std::wstring(L"DeviceTag "));
            return hr;
        }
        // The same limit as in ReadFromStream, so a tag accepted here is not refused for its
        // length when it is loaded again.
        if (SysStringLen(converted.bstrVal) > kMaxDeviceTagLength) {
            DTM_LOG_ERROR("CHartDeviceDtmBase::HandleSetApplicationData DeviceTag longer than a tag may be");
            return E_INVALIDARG;
        }
        _DeviceTag = DtmLib::BstrText(converted.bstrVal);
        if (handled != nullptr) *handled = VARIANT_TRUE;
        // Only a new tag asks for a save; the address keys return before this point. The outcome
        // of the save does not change the result of the call.
        VARIANT_BOOL saved = VARIANT_FALSE;
        (void)SaveRequest(&saved);
        return 0;
    }
    return CDeviceDtmBase::HandleSetApplicationData(key, value, handled);
}

}  // namespace HartLib
