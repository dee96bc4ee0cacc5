// The class objects of the DOM's two built-in classes.

#include "platform/xml/XmlDom.h"

#include "platform/xml/internal/XmlCollections.h"
#include "platform/xml/internal/XmlDocument.h"

namespace wren::xml {

namespace {

using Creator = HRESULT (*)(REFIID riid, void** out);

HRESULT CreateDocumentInstance(REFIID riid, void** out)
{
    return CallGuarded([&] { return CreateComInstance<XmlDocument>(riid, out); });
}

// Any thread.
class XmlClassFactory : public CComObjectRootEx<CComMultiThreadModel>, public IClassFactory {
public:
    BEGIN_COM_MAP(XmlClassFactory)
        COM_INTERFACE_ENTRY(IClassFactory)
    END_COM_MAP()

    void Initialize(Creator creator) { m_creator = creator; }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID riid, void** out) override
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return m_creator(riid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

protected:
    XmlClassFactory() = default;
    ~XmlClassFactory() = default;

private:
    Creator m_creator = nullptr;
};

constexpr XmlBuiltinClass kBuiltinClasses[] = {
    {PROGID_DOMDocument40, &CLSID_DOMDocument40, L"Apartment"},
    {PROGID_XMLSchemaCache40, &CLSID_XMLSchemaCache40, L"Both"},
    {nullptr, nullptr, nullptr},
};

}  // namespace

}  // namespace wren::xml

HRESULT CreateXmlClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    using namespace wren::xml;
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    Creator creator = nullptr;
    if (clsid == CLSID_DOMDocument40) {
        creator = &CreateDocumentInstance;
    } else if (clsid == CLSID_XMLSchemaCache40) {
        creator = &CreateSchemaCollectionInstance;
    } else {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    CComObject<XmlClassFactory>* factory = nullptr;
    HRESULT hr = CComObject<XmlClassFactory>::CreateInstance(&factory);
    if (FAILED(hr)) return hr;
    factory->AddRef();
    factory->Initialize(creator);
    hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

const XmlBuiltinClass* XmlBuiltinClasses() { return wren::xml::kBuiltinClasses; }
