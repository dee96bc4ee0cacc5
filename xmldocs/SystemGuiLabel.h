#pragma once
// SystemGuiLabel: the frame's system GUI label document; gives the label the DTM shows for
// itself. Builds nothing of its own.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class SystemGuiLabel : public XmlDocumentComObject<_SystemGuiLabel>,
                       public CComCoClass<SystemGuiLabel, &CLSID_SystemGuiLabel> {
public:
    BEGIN_COM_MAP(SystemGuiLabel)
        COM_INTERFACE_ENTRY(_SystemGuiLabel)
        XML_DOCUMENT_INTERFACE_ENTRIES(_SystemGuiLabel)
    END_COM_MAP()

    // _SystemGuiLabel
    // The label; an empty text without a SystemGuiLabel element (silently) or on any other
    // failure (with one error entry).
    STDMETHOD(get_GuiLabel)(BSTR* guiLabel) override;

protected:
    SystemGuiLabel();
    ~SystemGuiLabel() override;
};
