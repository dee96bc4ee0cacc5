#pragma once
// FrameInformation: the frame's environment document; gives the FDT version of the frame
// (FdtVersionDocument.h). A text that does not load fails Parse with the parse error's code.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/FdtVersionDocument.h"

class FrameInformation : public FdtVersionDocument<_FrameInformation>,
                         public CComCoClass<FrameInformation, &CLSID_FrameInformation> {
public:
    BEGIN_COM_MAP(FrameInformation)
        COM_INTERFACE_ENTRY(_FrameInformation)
        XML_DOCUMENT_INTERFACE_ENTRIES(_FrameInformation)
    END_COM_MAP()

    HRESULT ParseText(BSTR xmlData) override;

protected:
    FrameInformation();
    ~FrameInformation() override;
};
