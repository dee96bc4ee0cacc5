#pragma once
// SingleDevWriteResponse: the DTM's answer to the frame's single-device write, built from
// "SingleDeviceWriteResponse.xml" one item at a time (SingleDeviceResponse.h).
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/SingleDeviceResponse.h"

class SingleDevWriteResponse : public SingleDeviceResponse<_SingleDevWriteResponse>,
                               public CComCoClass<SingleDevWriteResponse, &CLSID_SingleDevWriteResponse> {
public:
    BEGIN_COM_MAP(SingleDevWriteResponse)
        COM_INTERFACE_ENTRY(_SingleDevWriteResponse)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SingleDevWriteResponse)
    END_COM_MAP()

protected:
    SingleDevWriteResponse();
    ~SingleDevWriteResponse() override;
};
