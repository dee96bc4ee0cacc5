#pragma once
// The outside channel components: the dictionary that holds a DTM's channel objects by name
// (it also offers IFdtChannelCollection to the frame) and the generic channel object (which
// also offers IFdtChannel).

#include "platform/automation/Dispatch.h"

struct IFdtChannel;
struct IGenericDtm;

DECLARE_IID(IChannelDictionary, "CC4EAB21-7E2D-4B90-939D-369B62160006");
DECLARE_IID(IGenericFdtDtmChannel, "0DD8313B-5F1D-4D01-8851-F6FA31B51D41");

inline constexpr wchar_t kProgIdChannelDictionary[] = L"BrvFdtDtmComponent.ChannelDictionary";
inline constexpr wchar_t kProgIdGenericFdtDtmChannel[] = L"BrvFdtDtmComponent.GenricFdtDtmChannel";

// Dual interface. Declares the methods the DTM uses (first and third); the second keeps its place.
struct IChannelDictionary : IDispatch {
    // Adds channel under name.
    STDMETHOD(Add)(BSTR name, IFdtChannel* channel) PURE;
    STDMETHOD(Remove)(BSTR name) PURE;
    // Empties the dictionary.
    STDMETHOD(Clear)() PURE;

protected:
    ~IChannelDictionary() = default;
};

// Dual interface. Declares the method the DTM uses.
struct IGenericFdtDtmChannel : IDispatch {
    STDMETHOD(Init)(BSTR name, IGenericDtm* genericDtm) PURE;

protected:
    ~IGenericFdtDtmChannel() = default;
};
