#pragma once
// SingleDevReadRequest: the frame's single-device read request; gives the ids of the items the
// frame selected, in request order. Builds nothing of its own.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class SingleDevReadRequest : public XmlDocumentComObject<_SingleDevReadRequest>,
                             public CComCoClass<SingleDevReadRequest, &CLSID_SingleDevReadRequest> {
public:
    BEGIN_COM_MAP(SingleDevReadRequest)
        COM_INTERFACE_ENTRY(_SingleDevReadRequest)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SingleDevReadRequest)
    END_COM_MAP()

    // _SingleDevReadRequest
    STDMETHOD(GetDtmItemSelectionList)(SAFEARRAY** itemIds) override;

protected:
    SingleDevReadRequest();
    ~SingleDevReadRequest() override;
};
