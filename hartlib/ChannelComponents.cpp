/*
 * Implements two COM objects and the class table rows through which a module creates them. The
 * dictionary keeps owning references to channels in a list that is searched by name and also read
 * by position; a channel object holds its name and a reference to its business object. A channel
 * gets both through Initialize after creation, and its name reads as unset before that. Neither
 * object takes a lock, so both rely on calls staying in their apartment.
 */
#include "hartlib/ChannelComponents.h"

#include "platform/automation/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/GenericDtm.h"

#include <string>
#include <utility>
#include <vector>

namespace HartLib {

namespace {

class CChannelDictionary : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<IChannelDictionary>,
                           public IDispatchImpl<IFdtChannelCollection>,
                           public CComCoClass<CChannelDictionary, &CLSID_ChannelDictionary> {
public:
    // Both bases derive from IDispatch, so a plain IDispatch request would be ambiguous; it is
    // answered with the IChannelDictionary side.
    BEGIN_COM_MAP(CChannelDictionary)
        COM_INTERFACE_ENTRY(IChannelDictionary)
        COM_INTERFACE_ENTRY(IFdtChannelCollection)
        COM_INTERFACE_ENTRY2(IDispatch, IChannelDictionary)
    END_COM_MAP()

    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    STDMETHOD(Add)(BSTR name, IFdtChannel* channel) override
    {
        if (channel == nullptr) return E_POINTER;
        // A null name counts as the empty string. The comparison is exact, so "CH1" and "ch1" are
        // two entries.
        const std::wstring key = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
        for (auto& entry : m_channels) {
            if (entry.first == key) {
                // Replacing in place keeps the position: after adding A, B and A again, the count
                // is 2 and A is still at index 0.
                entry.second = channel;
                return S_OK;
            }
        }
        m_channels.emplace_back(key, channel);
        return S_OK;
    }

    STDMETHOD(Item)(BSTR name, IFdtChannel** channel) override
    {
        if (channel == nullptr) return E_POINTER;
        *channel = nullptr;
        // The key must be built as in Add, or a channel stored under a null name could not be
        // found again.
        const std::wstring key = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
        for (const auto& entry : m_channels) {
            if (entry.first == key) return entry.second.CopyTo(channel);
        }
        // S_FALSE passes SUCCEEDED, so callers have to test the returned pointer as well.
        return S_FALSE;
    }

    STDMETHOD(Clear)() override
    {
        // The channels may call back into their DTM as they go: release them outside the list.
        std::vector<std::pair<std::wstring, CComPtr<IFdtChannel>>> released;
        // After the swap the member is already empty, so a call that comes back during the
        // releases sees a count of 0 and cannot disturb the vector being destroyed.
        released.swap(m_channels);
        released.clear();
        return S_OK;
    }

    STDMETHOD(get_Count)(LONG* count) override
    {
        if (count == nullptr) return E_POINTER;
        *count = static_cast<LONG>(m_channels.size());
        return S_OK;
    }

    STDMETHOD(NameAt)(LONG index, BSTR* name) override
    {
        if (name == nullptr) return E_POINTER;
        *name = nullptr;
        // With two channels, 0 and 1 are valid; -1 and 2 are refused, with the output already
        // null.
        if (index < 0 || static_cast<std::size_t>(index) >= m_channels.size()) return E_INVALIDARG;
        return CComBSTR(m_channels[static_cast<std::size_t>(index)].first.c_str()).CopyTo(name);
    }

protected:
    ~CChannelDictionary() = default;

private:
    // Kept in order of first adding, which NameAt relies on; Add's search keeps the names unique.
    std::vector<std::pair<std::wstring, CComPtr<IFdtChannel>>> m_channels;
};

class CGenericFdtChannel : public CComObjectRootEx<CComSingleThreadModel>,
                           public IDispatchImpl<IGenericFdtChannel>,
                           public IDispatchImpl<IFdtChannel>,
                           public CComCoClass<CGenericFdtChannel, &CLSID_GenericFdtChannel> {
public:
    BEGIN_COM_MAP(CGenericFdtChannel)
        COM_INTERFACE_ENTRY(IGenericFdtChannel)
        COM_INTERFACE_ENTRY(IFdtChannel)
        COM_INTERFACE_ENTRY2(IDispatch, IGenericFdtChannel)
    END_COM_MAP()

    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    STDMETHOD(Initialize)(BSTR name, IGenericDtm* dtm) override
    {
        m_name = name;
        m_dtm = dtm;
        return S_OK;
    }

    STDMETHOD(get_Name)(BSTR* name) override { return m_name.CopyTo(name); }

protected:
    ~CGenericFdtChannel() = default;

private:
    CComBSTR m_name;
    CComPtr<IGenericDtm> m_dtm;
};

constexpr wchar_t kApartment[] = L"Apartment";

const ComClassEntry kChannelComponentClasses[] = {
    {&CLSID_ChannelDictionary, kChannelDictionaryProgId, nullptr, L"ChannelDictionary", kApartment,
     &CreateChannelDictionary, nullptr},
    {&CLSID_GenericFdtChannel, kGenericFdtChannelProgId, nullptr, L"GenricFdtDtmChannel", kApartment,
     &CreateGenericFdtChannel, nullptr},
};

}  // namespace

HRESULT CreateChannelDictionary(IUnknown* outer, REFIID riid, void** ppv)
{
    return CChannelDictionary::CreateInstance(outer, riid, ppv);
}

HRESULT CreateGenericFdtChannel(IUnknown* outer, REFIID riid, void** ppv)
{
    return CGenericFdtChannel::CreateInstance(outer, riid, ppv);
}

// The span points into a static array, so it stays valid without a copy while the module is
// loaded.
std::span<const ComClassEntry> ChannelComponentClasses() { return kChannelComponentClasses; }

}  // namespace HartLib
