#pragma once
// XmlDocumentComObject<DefaultInterface>: the COM side of a document class. It implements the
// IDispatch part of the class's default dual interface and the three common interfaces
// IXmlObject, IXmlParser and IXmlBuilder over XmlDocumentObject. A document class derives from
// it, implements the members of its default interface and lists its interfaces:
//
//   class DTMFunctionCall : public XmlDocumentComObject<_DTMFunctionCall>,
//                           public CComCoClass<DTMFunctionCall, &CLSID_DTMFunctionCall> {
//   public:
//       BEGIN_COM_MAP(DTMFunctionCall)
//           COM_INTERFACE_ENTRY(_DTMFunctionCall)
//           XML_DOCUMENT_INTERFACE_ENTRIES(_DTMFunctionCall)
//       END_COM_MAP()
//       DTMFunctionCall() : XmlDocumentComObject(L"DTMFunctionCall") {}
//       STDMETHOD(get_functionID)(short* id) override;
//       ...
//   };
//
// A class with its own Parse overrides ParseText; one with settings of its own at Init
// overrides OnInit. Every COM method runs its body through CallGuarded, so no exception leaves it.
//
// User-interface thread only.

#include "platform/com/CallGuarded.h"
#include "platform/com/ComObject.h"
#include "xmldocs/frame/XmlDocumentObject.h"

// Every COM method of the document classes runs through the platform's guard.
using wren::CallGuarded;

template <class DefaultInterface>
class XmlDocumentComObject : public CComObjectRootEx<CComSingleThreadModel>,
                             public XmlDocumentObject,
                             public IDispatchImpl<DefaultInterface>,
                             public IDispatchImpl<IXmlObject>,
                             public IDispatchImpl<IXmlParser>,
                             public IDispatchImpl<IXmlBuilder> {
public:
    // One IUnknown for all bases; CComObject implements it.
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override = 0;
    STDMETHOD_(ULONG, AddRef)() override = 0;
    STDMETHOD_(ULONG, Release)() override = 0;

    // IXmlObject
    STDMETHOD(Init)(IGenericDtm* dtmLog, IDispatch* schemaCollection) override
    {
        return CallGuarded([&] { return InitObject(dtmLog, schemaCollection); });
    }
    // IXmlParser
    STDMETHOD(Parse)(BSTR xmlData) override
    {
        const HRESULT hr = CallGuarded([&] { return ParseText(xmlData); });
        HandOver();
        return hr;
    }
    // IXmlBuilder
    STDMETHOD(Build)(BSTR* xml) override
    {
        return CallGuarded([&] { return BuildText(xml); });
    }

protected:
    explicit XmlDocumentComObject(std::wstring sourceName) : XmlDocumentObject(std::move(sourceName)) {}
    ~XmlDocumentComObject() override = default;
};

// The COM map entries of IDispatch (through the default interface) and the three common
// interfaces; the class's default interface comes first in its map.
#define XML_DOCUMENT_INTERFACE_ENTRIES(DefaultInterface) \
    COM_INTERFACE_ENTRY2(IDispatch, DefaultInterface)    \
    COM_INTERFACE_ENTRY(IXmlObject)                      \
    COM_INTERFACE_ENTRY(IXmlParser)                      \
    COM_INTERFACE_ENTRY(IXmlBuilder)
