#pragma once
// AuditTrial: an audit trail event document, built from the template "AuditTrial.xml": a user
// changed a device variable or started a DTM function. Parse drops the template's sample event;
// every call adds one event at the end of the root element. The event methods catch their
// failures, log them and succeed. User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class AuditTrial : public XmlDocumentComObject<_AuditTrial>, public CComCoClass<AuditTrial, &CLSID_AuditTrial> {
public:
    BEGIN_COM_MAP(AuditTrial)
        COM_INTERFACE_ENTRY(_AuditTrial)
        XML_DOCUMENT_INTERFACE_ENTRIES(_AuditTrial)
    END_COM_MAP()

    // The namespace of the events the class creates.
    static constexpr std::wstring_view kNamespace = L"x-schema:DTMAuditTrailSchema.xml";

    // The common form, then the template's sample event is removed.
    HRESULT ParseText(BSTR xmlData) override;

    // _AuditTrial
    STDMETHOD(VariableEvent)(BSTR name, BSTR oldvalue, BSTR newvalue) override;
    STDMETHOD(FunctionEvent)(BSTR name) override;

protected:
    AuditTrial();
    ~AuditTrial() override;

private:
    [[nodiscard]] HRESULT AddVariableEvent(BSTR name, BSTR oldvalue, BSTR newvalue);
    [[nodiscard]] HRESULT AddFunctionEvent(BSTR name);
    // A new event element at the end of the root; logs missingRootText when there is no root.
    [[nodiscard]] HRESULT AddEvent(std::wstring_view missingRootText, IXMLDOMElement** event);
    [[nodiscard]] HRESULT AddAuditTrailValue(IXMLDOMElement* parent, std::wstring_view elementName, BSTR value);
    void RemoveTemplateEvent();
};
