#pragma once
// What tests play of the business object around a HART transaction manager: the sink that hands
// the channel's answers to the manager, and the factory of the HART documents it parses.

#include "hartxml/DataExchangeRequest.h"
#include "hartxml/DataExchangeResponse.h"
#include "hartxml/HartXmlInterfaces.h"

#include "DtmLib/worker/TransactionManager.h"

#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/gendtm/XmlDocument.h"

#include <atomic>
#include <string>

namespace wren::test {

// Hands the channel's transaction answers to the transaction manager set as its target.
class HartResponseSink : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IFdtCommunicationEvents> {
public:
    BEGIN_COM_MAP(HartResponseSink)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void SetTarget(DtmLib::TransactionManager* target) { m_target = target; }
    STDMETHOD(OnAbort)(BSTR) override { return S_OK; }
    STDMETHOD(OnConnectResponse)(BSTR, BSTR) override { return S_OK; }
    STDMETHOD(OnDisconnectResponse)(BSTR, BSTR) override { return S_OK; }
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) override
    {
        if (DtmLib::TransactionManager* target = m_target) target->OnTransactionResponse(invokeId, response);
        return S_OK;
    }

private:
    std::atomic<DtmLib::TransactionManager*> m_target{nullptr};
};

// The business object's Parse for the HART documents: a request or response document by ProgID,
// parsed from xml; E_NOTIMPL for any other ProgID.
inline HRESULT MakeHartDocument(IGenericDtm* logger, const std::wstring& progId, const std::wstring& xml,
                                IXmlObject** object)
{
    CComPtr<IXmlObject> document;
    HRESULT hr = E_NOTIMPL;
    if (progId == kProgIdDataExchangeRequest) {
        hr = HartXml::DataExchangeRequest::CreateInstance(nullptr, IID_IXmlObject, reinterpret_cast<void**>(&document));
    } else if (progId == kProgIdDataExchangeResponse) {
        hr =
            HartXml::DataExchangeResponse::CreateInstance(nullptr, IID_IXmlObject, reinterpret_cast<void**>(&document));
    }
    if (FAILED(hr)) return hr;
    document->Init(logger, nullptr);
    CComQIPtr<IXmlParser> parser(document);
    if (!parser) return E_NOINTERFACE;
    hr = parser->Parse(CComBSTR(xml.c_str()));
    *object = document.Detach();
    return hr;
}

}  // namespace wren::test
