#pragma once
// CDtmBO: the business object of the Wren revision 1 DTM ("DTMWrenRev1.DtmBO"), the object the
// FDT frame creates for every DTM instance of its project. The interface layer (DtmImpl) does
// all the talking; this class creates its device DTM, sets it up in final construction and
// deletes it after the final release. While it lives it keeps the module loaded.
//
// User-interface thread only (apartment-threaded class).

#include "DtmLib/bo/DtmImpl.h"

#include "platform/gendtm/DtmClasses.h"

// The sub-key of the DTM's settings below "SOFTWARE" of HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kDtmRegistryKey[] = L"Pellimore\\DTMWrenRev1";

class CDtmBO : public DtmLib::DtmImpl<CDtmBO, &CLSID_DtmBO, CComSingleThreadModel> {
public:
    HRESULT FinalConstruct();
    void FinalRelease();

    // The class table's creator: an interface the object does not answer is refused before
    // anything is created.
    static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv);

protected:
    CDtmBO();
    ~CDtmBO();
};
