#pragma once
// DTMFunctionCall: the function call document, by which the frame asks the DTM to open one of
// its functions and which the DTM builds from "FunctionCallTemplate.xml" to describe one.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DTMFunctionCall : public XmlDocumentComObject<_DTMFunctionCall>,
                        public CComCoClass<DTMFunctionCall, &CLSID_DTMFunctionCall> {
public:
    BEGIN_COM_MAP(DTMFunctionCall)
        COM_INTERFACE_ENTRY(_DTMFunctionCall)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DTMFunctionCall)
    END_COM_MAP()

    // _DTMFunctionCall
    STDMETHOD(get_functionID)(short* functionId) override;
    // Written as decimal text with a leading blank for zero and positive ids (" 12", "-3").
    STDMETHOD(put_functionID)(short functionId) override;

protected:
    DTMFunctionCall();
    ~DTMFunctionCall() override;
};
