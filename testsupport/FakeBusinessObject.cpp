/*
 * Creates the fake business object and gives fakes a parser for function-call documents. The parse
 * handler reads the document text as a decimal number and keeps it in a small COM object, from
 * which the code under test gets it back through get_functionID.
 */
#include "testsupport/FakeBusinessObject.h"

#include "xmldocs/GenericDtmWrenR1.h"

#include <cwchar>

namespace wren::test {

namespace {

// The function-call document: its text is the function id.
class FunctionCallDocument : public CComObjectRootEx<CComMultiThreadModel>,
                             public IDispatchImpl<IXmlObject>,
                             public IDispatchImpl<_DTMFunctionCall> {
public:
    // IDispatch is inherited twice, through IXmlObject and through _DTMFunctionCall, so the map
    // has to name the path it answers with.
    BEGIN_COM_MAP(FunctionCallDocument)
        COM_INTERFACE_ENTRY(IXmlObject)
        COM_INTERFACE_ENTRY2(IDispatch, IXmlObject)
        COM_INTERFACE_ENTRY(_DTMFunctionCall)
    END_COM_MAP()

    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    STDMETHOD(Init)(IGenericDtm*, IDispatch*) override { return S_OK; }
    STDMETHOD(get_functionID)(short* id) override
    {
        *id = functionId;
        return S_OK;
    }
    STDMETHOD(put_functionID)(short id) override
    {
        functionId = id;
        return S_OK;
    }

    short functionId = 0;
};

}  // namespace

CComPtr<FakeBusinessObject> FakeBusinessObject::Create()
{
    return CComPtr<FakeBusinessObject>(MakeComObject<FakeBusinessObject>().p);
}

void ParseFunctionCallsAsIds(FakeGenericDtm& dtm)
{
    dtm.SetParseHandler([](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) -> HRESULT {
        if (progId != L"GenericDtmWrenR1.DTMFunctionCall") return E_INVALIDARG;
        CComPtr<CComObject<FunctionCallDocument>> document = MakeComObject<FunctionCallDocument>();
        // "22" gives 22; text that does not start with a number gives 0.
        document->functionId = static_cast<short>(std::wcstol(xml.c_str(), nullptr, 10));
        // The caller gets a reference of its own, which keeps the object alive once the local one
        // ends.
        return document->QueryInterface(IID_IXmlObject, reinterpret_cast<void**>(object));
    });
}

}  // namespace wren::test
