#pragma once
// ParentInformation: the parent communication component's connect response; gives the FDT
// version of the parent (FdtVersionDocument.h). A text that does not load is logged and Parse
// still succeeds; the getters then give 0.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/FdtVersionDocument.h"

class ParentInformation : public FdtVersionDocument<_ParentInformation>,
                          public CComCoClass<ParentInformation, &CLSID_ParentInformation> {
public:
    BEGIN_COM_MAP(ParentInformation)
        COM_INTERFACE_ENTRY(_ParentInformation)
        XML_DOCUMENT_INTERFACE_ENTRIES(_ParentInformation)
    END_COM_MAP()

    HRESULT ParseText(BSTR xmlData) override;

protected:
    ParentInformation();
    ~ParentInformation() override;
};
