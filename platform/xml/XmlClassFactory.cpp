// The class objects of the DOM's two built-in classes, added to the platform's built-in classes.

#include "platform/xml/XmlDom.h"

#include "platform/com/BuiltinClasses.h"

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
        // The objects cannot become part of an outer one, so a non-null outer is refused before
        // the creator runs, with *out already null.
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return m_creator(riid, out);
    }
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

protected:
    XmlClassFactory() = default;
    ~XmlClassFactory() = default;

private:
    // Null until Initialize runs, because CComObject builds the factory without arguments.
    // CreateInstance calls it unchecked, so Initialize must run before the factory is handed out.
    Creator m_creator = nullptr;
};

// The class object of one class: a new factory that makes its objects.
template <Creator creator>
HRESULT GetClassObject(REFIID riid, void** ppv)
{
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    CComObject<XmlClassFactory>* factory = nullptr;
    HRESULT hr = CComObject<XmlClassFactory>::CreateInstance(&factory);
    if (FAILED(hr)) return hr;
    // ATL's CreateInstance leaves the reference count at zero. This reference holds the factory
    // during QueryInterface; the Release after it leaves the caller's reference, or deletes the
    // factory when riid is not supported.
    factory->AddRef();
    factory->Initialize(creator);
    hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// Registration is a side effect of initialising these constants at program start; nothing reads
// the results, hence maybe_unused.
[[maybe_unused]] const HRESULT kDocumentRegistered = RegisterBuiltinClass(
    {&CLSID_DOMDocument40, &GetClassObject<&CreateDocumentInstance>, PROGID_DOMDocument40, L"Apartment"});
[[maybe_unused]] const HRESULT kSchemaCacheRegistered = RegisterBuiltinClass(
    {&CLSID_XMLSchemaCache40, &GetClassObject<&CreateSchemaCollectionInstance>, PROGID_XMLSchemaCache40, L"Both"});

}  // namespace

}  // namespace wren::xml
