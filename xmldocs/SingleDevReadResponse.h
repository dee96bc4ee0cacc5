#pragma once
// SingleDevReadResponse: the DTM's answer to the frame's single-device read, built from
// "SingleDeviceReadResponse.xml" one item at a time (SingleDeviceResponse.h).
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/SingleDeviceResponse.h"

class SingleDevReadResponse : public SingleDeviceResponse<_SingleDevReadResponse>,
                              public CComCoClass<SingleDevReadResponse, &CLSID_SingleDevReadResponse> {
public:
    BEGIN_COM_MAP(SingleDevReadResponse)
        COM_INTERFACE_ENTRY(_SingleDevReadResponse)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SingleDevReadResponse)
    END_COM_MAP()

protected:
    SingleDevReadResponse();
    ~SingleDevReadResponse() override;
};
