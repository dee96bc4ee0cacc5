#pragma once
// FDTUserMessage: the message box the DTM asks the frame to show, built from
// "FDtUserMessageTemplate.xml" (title, type, buttons, default button and text lines), and the
// frame's answer, which names the button the user chose. No member fails: every failure is
// logged under "FDTUserMessage" and a getter then answers an empty text.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <string_view>

class FDTUserMessage : public XmlDocumentComObject<_FDTUserMessage>,
                       public CComCoClass<FDTUserMessage, &CLSID_FDTUserMessage> {
public:
    BEGIN_COM_MAP(FDTUserMessage)
        COM_INTERFACE_ENTRY(_FDTUserMessage)
        XML_DOCUMENT_INTERFACE_ENTRIES(_FDTUserMessage)
    END_COM_MAP()

    // _FDTUserMessage
    STDMETHOD(get_ResultMessage)(BSTR* resultMessage) override;
    STDMETHOD(get_MessageType)(BSTR* messageType) override;
    STDMETHOD(put_MessageType)(BSTR messageType) override;
    STDMETHOD(get_MessageButtons)(BSTR* messageButtons) override;
    STDMETHOD(put_MessageButtons)(BSTR messageButtons) override;
    STDMETHOD(get_MessageDefault)(BSTR* messageDefault) override;
    STDMETHOD(put_MessageDefault)(BSTR messageDefault) override;
    STDMETHOD(get_Title)(BSTR* title) override;
    STDMETHOD(put_Title)(BSTR title) override;
    // Appends a TextLine holding the text to the message element.
    STDMETHOD(AddTextLine)(BSTR textLine) override;

protected:
    FDTUserMessage();
    ~FDTUserMessage() override;

private:
    // The text of an attribute of the message element; an empty text on failure.
    [[nodiscard]] HRESULT GetAttributeText(std::wstring_view name, BSTR* value);
    // Replaces the value of an existing attribute of the message element.
    [[nodiscard]] HRESULT SetAttributeText(std::wstring_view name, BSTR value);
    // Puts a new attribute on the element.
    [[nodiscard]] HRESULT AddTextAttribute(IXMLDOMElement* element, std::wstring_view name, BSTR value);
    [[nodiscard]] HRESULT AppendTextLine(BSTR textLine);
    // Logs a procedure's failure: "<procedure>::<procedure>::ErroCode = ... ,Description = ...".
    [[nodiscard]] HRESULT LogFailure(std::wstring_view procedure, HRESULT failure);
};
