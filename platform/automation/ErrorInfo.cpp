/*
 * Provides the error object and the per-thread slot that carries it from a failing call to its
 * caller. CreateErrorInfo makes an empty object, which is filled through ICreateErrorInfo, queried
 * for IErrorInfo and handed to SetErrorInfo. GetErrorInfo then takes it out again, on the same
 * thread.
 */
#include "platform/automation/ErrorInfo.h"

#include "platform/com/ComObject.h"

#include <mutex>
#include <string>

namespace {

// Fields may be set and read from several threads, as the object is handed between them.
class ErrorObject : public CComObjectRootEx<CComMultiThreadModel>, public IErrorInfo, public ICreateErrorInfo {
public:
    BEGIN_COM_MAP(ErrorObject)
        COM_INTERFACE_ENTRY(IErrorInfo)
        COM_INTERFACE_ENTRY(ICreateErrorInfo)
    END_COM_MAP()

    STDMETHOD(GetGUID)(GUID* pGUID) override
    {
        if (pGUID == nullptr) return E_INVALIDARG;
        // The GUID is copied as a whole under the lock, so a concurrent SetGUID cannot leave a mix
        // of old and new.
        std::lock_guard guard(m_lock);
        *pGUID = m_guid;
        return S_OK;
    }
    STDMETHOD(GetSource)(BSTR* out) override { return Get(m_source, out); }
    STDMETHOD(GetDescription)(BSTR* out) override { return Get(m_description, out); }
    STDMETHOD(GetHelpFile)(BSTR* out) override { return Get(m_helpFile, out); }
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) override
    {
        if (pdwHelpContext == nullptr) return E_INVALIDARG;
        std::lock_guard guard(m_lock);
        *pdwHelpContext = m_helpContext;
        return S_OK;
    }

    STDMETHOD(SetGUID)(REFGUID rguid) override
    {
        std::lock_guard guard(m_lock);
        m_guid = rguid;
        return S_OK;
    }
    STDMETHOD(SetSource)(LPOLESTR text) override { return Put(m_source, text); }
    STDMETHOD(SetDescription)(LPOLESTR text) override { return Put(m_description, text); }
    STDMETHOD(SetHelpFile)(LPOLESTR text) override { return Put(m_helpFile, text); }
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) override
    {
        std::lock_guard guard(m_lock);
        m_helpContext = dwHelpContext;
        return S_OK;
    }

protected:
    ErrorObject() = default;
    ~ErrorObject() = default;

private:
    // Tells a text that was never set, or was set to null, from an empty one.
    struct Field {
        bool set = false;
        std::wstring text;
    };

    // Hands out a new BSTR that the caller frees. An unset field gives S_OK with null, while a
    // field set to L"" gives a BSTR of length zero.
    HRESULT Get(const Field& field, BSTR* out)
    {
        if (out == nullptr) return E_INVALIDARG;
        std::lock_guard guard(m_lock);
        *out = nullptr;
        if (!field.set) return S_OK;
        *out = SysAllocStringLen(field.text.data(), static_cast<UINT>(field.text.size()));
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT Put(Field& field, LPOLESTR text)
    {
        std::lock_guard guard(m_lock);
        // Null unsets the field; the L"" below is needed because a std::wstring cannot be assigned
        // from a null pointer.
        field.set = text != nullptr;
        field.text = text != nullptr ? text : L"";
        return S_OK;
    }

    std::mutex m_lock;
    GUID m_guid{};
    Field m_source;
    Field m_description;
    Field m_helpFile;
    DWORD m_helpContext = 0;
};

// Each thread sees only its own slot, so the slot itself needs no lock.
thread_local CComPtr<IErrorInfo> t_errorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (pperrinfo == nullptr) return E_INVALIDARG;
    return CreateComInstance<ErrorObject>(IID_ICreateErrorInfo, reinterpret_cast<void**>(pperrinfo));
}

HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo)
{
    if (dwReserved != 0) return E_INVALIDARG;
    // Replaces whatever the thread held before; a null perrinfo empties the slot.
    t_errorInfo = perrinfo;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo)
{
    if (pperrinfo == nullptr) return E_INVALIDARG;
    *pperrinfo = nullptr;
    if (dwReserved != 0) return E_INVALIDARG;
    // Reading empties the slot, since Detach passes its reference to the caller. A second call
    // without a new SetErrorInfo therefore answers S_FALSE.
    if (!t_errorInfo) return S_FALSE;
    *pperrinfo = t_errorInfo.Detach();
    return S_OK;
}
