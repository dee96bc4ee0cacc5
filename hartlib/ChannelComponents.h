#pragma once
// The channel components of the HART device DTM: the channel dictionary
// ("BrvFdtDtmComponent.ChannelDictionary"), which keeps the DTM's channel objects by name and
// offers them to the frame as its IFdtChannelCollection, and the channel object
// ("BrvFdtDtmComponent.GenricFdtDtmChannel"), the FDT channel of one process channel, which knows
// its name and the business object that describes it.
//
// Both are created by ProgID. Their classes are listed in kChannelComponentClasses for the class
// table of the module that serves them.
//
// A channel holds a reference to the business object until the dictionary that holds it is
// emptied (the DTM empties it when it is released).
//
// Apartment-threaded: the business object's apartment.

#include "platform/activation/ComModule.h"
#include "platform/automation/Dispatch.h"
#include "platform/fdt/FdtCommunication.h"

#include <span>

struct IGenericDtm;

DECLARE_IID(IChannelDictionary, "CC4EAB21-7E2D-4B90-939D-369B62160006");
DECLARE_IID(IGenericFdtChannel, "0DD8313B-5F1D-4D01-8851-F6FA31B51D41");
DECLARE_CLSID(ChannelDictionary, "5E0B1C36-2C7A-4F2B-9E61-3B8D0A7C4E19");
DECLARE_CLSID(GenericFdtChannel, "9A3F6D42-71B8-4C05-A2E4-6F1D8B3C5A70");

inline constexpr wchar_t kChannelDictionaryProgId[] = L"BrvFdtDtmComponent.ChannelDictionary";
inline constexpr wchar_t kGenericFdtChannelProgId[] = L"BrvFdtDtmComponent.GenricFdtDtmChannel";

// The channels of a DTM by name.
struct IChannelDictionary : IDispatch {
    // Adds the channel under its name, replacing a channel of the same name.
    STDMETHOD(Add)(BSTR name, IFdtChannel* channel) PURE;
    // The channel of that name; S_FALSE and null when there is none.
    STDMETHOD(Item)(BSTR name, IFdtChannel** channel) PURE;
    // Releases every channel.
    STDMETHOD(Clear)() PURE;
    STDMETHOD(get_Count)(LONG* count) PURE;
    // The name of the channel at a position (0 = first added).
    STDMETHOD(NameAt)(LONG index, BSTR* name) PURE;

protected:
    ~IChannelDictionary() = default;
};

// One channel object.
struct IGenericFdtChannel : IDispatch {
    // Names the channel and gives it the business object that describes it.
    STDMETHOD(Initialize)(BSTR name, IGenericDtm* dtm) PURE;
    STDMETHOD(get_Name)(BSTR* name) PURE;

protected:
    ~IGenericFdtChannel() = default;
};

namespace HartLib {

// The creators of the two components, for a module's class table.
HRESULT CreateChannelDictionary(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateGenericFdtChannel(IUnknown* outer, REFIID riid, void** ppv);

// The class table rows of the two components (ProgIDs above, apartment-threaded).
std::span<const ComClassEntry> ChannelComponentClasses();

}  // namespace HartLib
