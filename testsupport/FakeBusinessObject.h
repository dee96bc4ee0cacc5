#pragma once
// FakeBusinessObject: the fake business object (FakeGenericDtm) that also answers the FDT IDtm
// interface, as the GUI objects' Init, LaunchUI and the method host take it (IDtm's own methods
// answer E_NOTIMPL). ParseFunctionCallsAsIds makes a fake parse the function-call documents it is
// given as their function id: the document of "22" is the call of function 22.
//
//   CComPtr<wren::test::FakeBusinessObject> dtm = wren::test::FakeBusinessObject::Create();
//   wren::test::ParseFunctionCallsAsIds(*dtm);
//   control->Init(invokeId, L"22", dtm->AsDtm(), &result);
//
// Any thread, as FakeGenericDtm.

#include "platform/fdt/FdtDtm.h"
#include "testsupport/FakeGenericDtm.h"

namespace wren::test {

// IDtm with every method answering E_NOTIMPL, for fakes that override what they serve.
class DtmStubs : public IDispatchImpl<IDtm> {
public:
    STDMETHOD(Environment)(BSTR, IFdtContainer*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(InitNew)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(Config)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(SetCommunication)(IFdtCommunication*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(PrepareToRelease)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(PrepareToReleaseCommunication)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(ReleaseCommunication)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(PrepareToDelete)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(SetLanguage)(LONG, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(GetFunctions)(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(InvokeFunctionRequest)(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(PrivateDialogEnabled)(VARIANT_BOOL, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

class FakeBusinessObject : public FakeGenericDtm, public DtmStubs {
public:
    BEGIN_COM_MAP(FakeBusinessObject)
        COM_INTERFACE_ENTRY(IGenericDtm)
        COM_INTERFACE_ENTRY2(IDispatch, IGenericDtm)
        COM_INTERFACE_ENTRY(IGenericDtm1)
        COM_INTERFACE_ENTRY(IGenericDtm2)
        COM_INTERFACE_ENTRY(IGenericAuditTrail)
        COM_INTERFACE_ENTRY(ITypeInfoProvider)
        COM_INTERFACE_ENTRY(IGenericDtmExternal)
        COM_INTERFACE_ENTRY(IDtm)
    END_COM_MAP()
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    static CComPtr<FakeBusinessObject> Create();
    IDtm* AsDtm() { return static_cast<IDtm*>(this); }
};

void ParseFunctionCallsAsIds(FakeGenericDtm& dtm);

}  // namespace wren::test
