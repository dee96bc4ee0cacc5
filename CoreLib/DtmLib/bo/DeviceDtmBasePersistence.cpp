// CDeviceDtmBase: the instance's persisted state ("DtmDataStage", "DtmStorageState",
// "LanguageCode", then the protocol layer's values) through the frame's property bag or stream,
// and the dirty state that follows the storage state.
//
// A save that fails, and a load that stops part of the way, report a failure (STG_E_WRITEFAULT,
// STG_E_READFAULT) rather than a success code, and a failed save leaves the instance dirty. A
// failed load says what was wrong through the thread's error object (IErrorInfo): which value,
// and why.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/PersistManager.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ErrorInfo.h"
#include "platform/persist/MemoryStream.h"
#include "platform/text/Utf8.h"

#include <exception>
#include <initializer_list>
#include <stdexcept>

namespace DtmLib {

namespace {

constexpr wchar_t kDataStageName[] = L"DtmDataStage";
constexpr wchar_t kStorageStateName[] = L"DtmStorageState";
constexpr wchar_t kLanguageCodeName[] = L"LanguageCode";
constexpr wchar_t kTransient[] = L"transient";
constexpr wchar_t kPersistent[] = L"persistent";
constexpr wchar_t kUnlockFailedMessage[] = L"Unlock dataSet Failed;Cleanup database";
constexpr wchar_t kLoadErrorSource[] = L"CDeviceDtmBase::Load";

// A read value in the type its member needs; a value that cannot be converted fails the read.
CComVariant Converted(const CComVariant& value, VARTYPE type, const wchar_t* name)
{
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(std::wstring(L"CDeviceDtmBase::ReadFromStream ") + name + L" has a value of type " +
                      std::to_wstring(value.vt) + L", hr = " + std::to_wstring(hr));
        ThrowWrongType(name, value, type == VT_BSTR ? L"text" : L"a whole number");
    }
    return converted;
}

// Hands the reason of a failed load to the caller as the thread's error object.
void SetLoadError(const std::wstring& reason)
{
    CComPtr<ICreateErrorInfo> create;
    if (FAILED(CreateErrorInfo(&create)) || !create) return;
    (void)create->SetSource(const_cast<LPOLESTR>(kLoadErrorSource));
    (void)create->SetDescription(const_cast<LPOLESTR>(reason.c_str()));
    CComQIPtr<IErrorInfo> info(create.p);
    (void)SetErrorInfo(0, info);
}

// A state word, one of the words this DTM writes: a flipped byte (a type word that reads as
// empty, a letter of the word) would otherwise load as another state or as none.
std::wstring ReadStateWord(PersistManager& persist, const wchar_t* name, std::initializer_list<const wchar_t*> words)
{
    CComVariant value;
    persist.Read(name, value);
    if (value.vt == VT_EMPTY) ThrowWrongType(name, value, L"text");
    const std::wstring text = BstrText(Converted(value, VT_BSTR, name).bstrVal);
    std::wstring known;
    for (const wchar_t* word : words) {
        if (text == word) return text;
        known += (known.empty() ? L"\"" : L", \"") + std::wstring(word) + L"\"";
    }
    DTM_LOG_ERROR(L"CDeviceDtmBase::ReadFromStream " + std::wstring(name) + L" holds an unknown word");
    constexpr std::size_t kShownCharacters = 40;
    const std::wstring shown = text.size() > kShownCharacters ? text.substr(0, kShownCharacters) + L"..." : text;
    throw PersistReadError(L"the value " + std::wstring(name) + L" is \"" + shown + L"\", none of " + known);
}

}  // namespace

HRESULT CDeviceDtmBase::InitNew()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitNew");
    if (const auto refusal = CheckState(DtmOperation::PersistInitNew)) return *refusal;
    SetDtmState(GetNextDtmState(DtmOperation::PersistInitNew, _DtmState));
    InitializeChannels(0);
    return S_OK;
}

HRESULT CDeviceDtmBase::IsDirty() { return _StorageState == kTransient ? S_OK : S_FALSE; }

// --- Loading --------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::Load(IPropertyBag* propertyBag, IErrorLog* errorLog)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Load");
    if (IsReleased("CDeviceDtmBase::Load")) return E_UNEXPECTED;
    if (const auto refusal = CheckState(DtmOperation::LoadPropertyBag)) return *refusal;
    if (propertyBag == nullptr) return E_POINTER;
    const DtmState before = _DtmState;
    SetDtmState(GetNextDtmState(DtmOperation::LoadPropertyBag, _DtmState));
    PersistManager persist(propertyBag, errorLog);
    return LoadFrom(persist, before);
}

HRESULT CDeviceDtmBase::Load(IStream* stream)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Load(LPSTREAM)");
    if (IsReleased("CDeviceDtmBase::Load(LPSTREAM)")) return E_UNEXPECTED;
    if (const auto refusal = CheckState(DtmOperation::LoadStream)) return *refusal;
    if (stream == nullptr) return E_POINTER;
    const DtmState before = _DtmState;
    SetDtmState(GetNextDtmState(DtmOperation::LoadStream, _DtmState));
    PersistManager persist(stream);
    return LoadFrom(persist, before);
}

bool CDeviceDtmBase::IsReleased(const char* operation) const
{
    // The release let the offline data set, the configuration and the business object go: a
    // load would fill nothing and a save would write an empty data set.
    if (_DtmState != DtmState::Zombie) return false;
    DTM_LOG_ERROR(std::string(operation) + " refused: the instance is released");
    return true;
}

// A load that fails part of the way leaves the instance as it was: its values and its state.
HRESULT CDeviceDtmBase::LoadFrom(PersistManager& persist, DtmState before)
{
    CComPtr<IStream> snapshot;
    if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &snapshot)) && snapshot) {
        try {
            PersistManager saved(snapshot);
            (void)WriteToStream(saved);
        } catch (const std::exception& error) {
            DTM_LOG_ERROR(std::string("CDeviceDtmBase::Load the present state cannot be kept: ") + error.what());
            snapshot.Release();
        }
    }
    HRESULT hr = S_OK;
    std::wstring reason;
    try {
        hr = ReadFromStream(persist);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("Exception in CDeviceDtmBase::Load ReadFromStream failed hr = " + std::to_string(hr));
            reason = L"the saved state cannot be read (hr = " + std::to_wstring(hr) + L")";
        }
    } catch (const PersistReadError& error) {
        DTM_LOG_ERROR(std::string("Exception in CDeviceDtmBase::Load ") + error.what());
        DTM_LOG_ERROR(L"CDeviceDtmBase::Load " + error.Reason());
        reason = error.Reason();
        hr = STG_E_READFAULT;
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CDeviceDtmBase::Load ") + error.what());
        reason = wren::utf8::ToWide(error.what());
        hr = STG_E_READFAULT;
    } catch (const _com_error& error) {
        DTM_LOG_ERROR("Exception in CDeviceDtmBase::Load hr = " + std::to_string(error.Error()));
        reason = L"a saved name is not text (hr = " + std::to_wstring(error.Error()) + L")";
        hr = STG_E_READFAULT;
    }
    if (FAILED(hr)) {
        RestoreAfterFailedLoad(snapshot, before);
        // Last, so that nothing the restore calls replaces it.
        SetLoadError(reason);
        return STG_E_READFAULT;
    }
    (void)LoadLocalizationStrings(static_cast<int>(m_languageId));
    return S_OK;
}

void CDeviceDtmBase::RestoreAfterFailedLoad(IStream* snapshot, DtmState before)
{
    SetDtmState(before);
    if (snapshot == nullptr) return;
    LARGE_INTEGER start{};
    try {
        if (FAILED(snapshot->Seek(start, STREAM_SEEK_SET, nullptr))) throw std::runtime_error("Seek Failed");
        PersistManager saved(snapshot);
        (void)ReadFromStream(saved);
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("CDeviceDtmBase::Load the earlier state cannot be put back: ") + error.what());
    }
}

HRESULT CDeviceDtmBase::ReadFromStream(PersistManager& persist)
{
    _DataState = ReadStateWord(persist, kDataStageName,
                               {L"default", L"allDataLoaded", L"validModified", L"invalidModified", L"zombie"});
    _StorageState = ReadStateWord(persist, kStorageStateName, {kTransient, kPersistent});
    CComVariant language;
    persist.Read(kLanguageCodeName, language);
    if (language.vt == VT_EMPTY) ThrowWrongType(kLanguageCodeName, language, L"a whole number");
    m_languageId = static_cast<LCID>(Converted(language, VT_I4, kLanguageCodeName).lVal);
    return S_OK;
}

// --- Saving ---------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::Save(IPropertyBag* propertyBag)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Save");
    if (propertyBag == nullptr) return E_POINTER;
    if (IsReleased("CDeviceDtmBase::Save")) return E_UNEXPECTED;
    PersistManager persist(propertyBag, nullptr);
    const HRESULT hr = SaveTo(persist);
    if (FAILED(hr)) return hr;
    // Only a lock of this DTM's own is given back.
    if (_DataSetHandler && _DataSetHandler->GetLockState() == kDataSetLockedByMe) UnlockAfterSave();
    return S_OK;
}

HRESULT CDeviceDtmBase::Save(IStream* stream)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Save(LPSTREAM)");
    if (stream == nullptr) return E_POINTER;
    if (IsReleased("CDeviceDtmBase::Save(LPSTREAM)")) return E_UNEXPECTED;
    PersistManager persist(stream);
    const HRESULT hr = SaveTo(persist);
    if (FAILED(hr)) return hr;
    if (_DataSetHandler) UnlockAfterSave();
    return S_OK;
}

// The saved list already says "persistent"; the instance stays dirty when the write fails.
HRESULT CDeviceDtmBase::SaveTo(PersistManager& persist)
{
    const std::wstring previous = _StorageState;
    _StorageState = kPersistent;
    try {
        const HRESULT hr = WriteToStream(persist);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("Exception in CDeviceDtmBase::Save WriteToStream failed hr = " + std::to_string(hr));
            _StorageState = previous;
            return STG_E_WRITEFAULT;
        }
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("Exception in CDeviceDtmBase::Save ") + error.what());
        _StorageState = previous;
        return STG_E_WRITEFAULT;
    }
    NotifyParameterChange();
    return S_OK;
}

void CDeviceDtmBase::UnlockAfterSave()
{
    if (!_DataSetHandler->UnlockDataSet()) ReportErrorToFrame(kUnlockFailedMessage);
}

HRESULT CDeviceDtmBase::WriteToStream(PersistManager& persist)
{
    CComVariant dataState(_DataState.c_str());
    persist.Write(kDataStageName, dataState);
    CComVariant storageState(_StorageState.c_str());
    persist.Write(kStorageStateName, storageState);
    CComVariant language(static_cast<LONG>(m_languageId));
    persist.Write(kLanguageCodeName, language);
    return S_OK;
}

HRESULT CDeviceDtmBase::GetSizeMax(ULARGE_INTEGER* size)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetSizeMax");
    if (size == nullptr) return E_POINTER;
    CComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr) || !stream) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetSizeMax create object failed, hr = " + std::to_string(hr));
        return E_FAIL;
    }
    PersistManager persist(stream);
    (void)WriteToStream(persist);  // a failed write throws to the interface boundary
    STATSTG statistics{};
    hr = stream->Stat(&statistics, STATFLAG_NONAME);
    if (FAILED(hr)) return hr;
    size->QuadPart = statistics.cbSize.QuadPart;
    return S_OK;
}

// --- The frame's notice of changed parameters -----------------------------------------------

void CDeviceDtmBase::NotifyParameterChange()
{
    CComBSTR document;
    HRESULT hr = GetParameters(nullptr, &document);
    if (FAILED(hr) || !document) {
        DTM_LOG_ERROR("CDeviceDtmBase::NotifyParameterChange GetParameters failed hr = " + std::to_string(hr));
        return;
    }
    if (!_DtmEventsPtr) return;
    hr = _DtmEventsPtr->OnParameterChanged(_SystemTag, document);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::NotifyParameterChange OnParameterChanged call failed hr = " +
                      std::to_string(hr));
    }
}

}  // namespace DtmLib
