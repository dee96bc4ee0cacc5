/*
 * Declares the COM interfaces through which an object gives its class identifier and saves or
 * loads its state. Each persistence interface derives directly from IPersist, so supporting one
 * implies nothing about the others and callers must query for each.
 */
#pragma once
// The persistence interfaces of objects that save themselves to streams and property bags.

#include "platform/persist/PropertyBag.h"
#include "platform/persist/Stream.h"

DECLARE_IID(IPersist, "0000010C-0000-0000-C000-000000000046");
DECLARE_IID(IPersistStream, "00000109-0000-0000-C000-000000000046");
DECLARE_IID(IPersistStreamInit, "7FD52380-4E07-101B-AE2D-08002B2EC713");
DECLARE_IID(IPersistPropertyBag, "37D84F60-42CB-11CE-8135-00AA004BB851");

struct IPersist : IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) PURE;

protected:
    // Protected and not virtual: an object cannot be deleted through an interface pointer, only
    // given up with Release.
    ~IPersist() = default;
};

struct IPersistStream : IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(IStream* pStm) PURE;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pcbSize) PURE;

protected:
    ~IPersistStream() = default;
};
using LPPERSISTSTREAM = IPersistStream*;

// IPersistStream's methods plus InitNew, which starts an object with default state where there is
// no stream to Load.
struct IPersistStreamInit : IPersist {
    STDMETHOD(IsDirty)() PURE;
    STDMETHOD(Load)(IStream* pStm) PURE;
    STDMETHOD(Save)(IStream* pStm, BOOL fClearDirty) PURE;
    STDMETHOD(GetSizeMax)(ULARGE_INTEGER* pCbSize) PURE;
    STDMETHOD(InitNew)() PURE;

protected:
    ~IPersistStreamInit() = default;
};

// State travels as named values in a bag instead of bytes in a stream, so order does not matter.
struct IPersistPropertyBag : IPersist {
    STDMETHOD(InitNew)() PURE;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) PURE;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) PURE;

protected:
    ~IPersistPropertyBag() = default;
};
