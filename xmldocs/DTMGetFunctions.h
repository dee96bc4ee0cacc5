#pragma once
// DTMGetFunctions: the frame's request for the DTM's functions; gives the operation phase named
// on its document element. Builds nothing of its own.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class DTMGetFunctions : public XmlDocumentComObject<_DTMGetFunctions>,
                        public CComCoClass<DTMGetFunctions, &CLSID_DTMGetFunctions> {
public:
    BEGIN_COM_MAP(DTMGetFunctions)
        COM_INTERFACE_ENTRY(_DTMGetFunctions)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DTMGetFunctions)
    END_COM_MAP()

    // _DTMGetFunctions
    // The "operationPhase" of the document element; an empty text, with one error entry, when
    // it cannot be read.
    STDMETHOD(get_OperationPhase)(BSTR* operationPhase) override;

protected:
    DTMGetFunctions();
    ~DTMGetFunctions() override;
};
