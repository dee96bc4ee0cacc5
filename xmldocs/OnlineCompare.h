#pragma once
// OnlineCompare: the compare result document the DTM answers the frame's online compare with,
// filled from the template "OnlineCompare.xml": the result flag and status entries, or, when the
// device cannot be reached, a communication error in place of the result.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class OnlineCompare : public XmlDocumentComObject<_OnlineCompare>,
                      public CComCoClass<OnlineCompare, &CLSID_OnlineCompare> {
public:
    BEGIN_COM_MAP(OnlineCompare)
        COM_INTERFACE_ENTRY(_OnlineCompare)
        XML_DOCUMENT_INTERFACE_ENTRIES(_OnlineCompare)
    END_COM_MAP()

    // The namespace of the status and error elements the class creates.
    static constexpr std::wstring_view kNamespace = L"x-schema:FDTDataTypesSchema.xml";

    // _OnlineCompare
    STDMETHOD(put_StatusFlag)(BSTR value) override;
    // A compare result has no device status: fails with XMLOBJ_E_OBJECTNOTSET on the templates
    // of this class.
    STDMETHOD(put_DeviceInitiatedCommunication)(BSTR value) override;
    // Adds an entry to a status information element that the first call creates under the
    // compare result (one that the template holds is not used). Failures are logged; the call
    // succeeds.
    STDMETHOD(put_StatusEntry)(short index, BSTR name, BSTR value) override;
    // Adds the communication error to the root and removes the compare result. Failures are
    // logged; the call succeeds.
    STDMETHOD(put_communicationError)(BSTR errorMgs, BSTR value) override;

protected:
    OnlineCompare();
    ~OnlineCompare() override;

private:
    [[nodiscard]] HRESULT AddStatusEntry(short index, BSTR name, BSTR descriptor);
    [[nodiscard]] HRESULT AddCommunicationError(BSTR errorText, BSTR tag);

    // The status information element made by the first StatusEntry.
    CComPtr<IXMLDOMElement> m_statusInformation;
};
