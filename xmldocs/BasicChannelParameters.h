#pragma once
// BasicChannelParameters: the basic channel parameter document of a channel: the version
// information of the DTM that owns it, the channel's tag and id and the gateway bus category
// of its channel type. Filled from "BasicChannelParameter.xml", or read from a received
// document.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class BasicChannelParameters : public XmlDocumentComObject<_BasicChannelParameters>,
                               public CComCoClass<BasicChannelParameters, &CLSID_BasicChannelParameters> {
public:
    BEGIN_COM_MAP(BasicChannelParameters)
        COM_INTERFACE_ENTRY(_BasicChannelParameters)
        XML_DOCUMENT_INTERFACE_ENTRIES(_BasicChannelParameters)
    END_COM_MAP()

    // Loads the text (a text that does not load is logged and leaves the document empty) and
    // binds the prefixes of the basic channel parameter document.
    HRESULT ParseText(BSTR xmlData) override;

    // _BasicChannelParameters
    // The setters change existing attributes only; when one is missing nothing is changed.
    STDMETHOD(SetVersionInformation)(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate) override;
    // The getters replace the texts the arguments hold (freeing them); a getter that fails
    // part-way leaves the arguments it has already filled.
    STDMETHOD(GetVersionInformation)(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion, DATE* dtmdate) override;
    STDMETHOD(SetBasicChannel)(BSTR tag, BSTR id) override;
    STDMETHOD(GetBasicChannel)(BSTR* tag, BSTR* id) override;
    STDMETHOD(get_GatewayBusCategory)(BSTR* category) override;
    // Adds the attribute to the channel type element, or replaces its value.
    STDMETHOD(put_GatewayBusCategory)(BSTR category) override;

protected:
    BasicChannelParameters();
    ~BasicChannelParameters() override;
};
