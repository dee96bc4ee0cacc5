#pragma once
// DtmMenu: one of the DTM's functions documents ("DTMFunctions.xml" and its offline and
// invalid-device forms); answers whether the function with a given id is printable.
// User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

#include <string_view>

class DtmMenu : public XmlDocumentComObject<_DtmMenu>, public CComCoClass<DtmMenu, &CLSID_DtmMenu> {
public:
    BEGIN_COM_MAP(DtmMenu)
        COM_INTERFACE_ENTRY(_DtmMenu)
        XML_DOCUMENT_INTERFACE_ENTRIES(_DtmMenu)
    END_COM_MAP()

    // Loads the text (a text that does not load is logged and leaves the document empty) and
    // binds the prefixes of the functions documents; succeeds once there is a document.
    HRESULT ParseText(BSTR xmlData) override;

    // _DtmMenu
    // The "printable" flag of the first Function whose "functionId" is the given text. False,
    // with one error entry, when no Function has the id, when its flag cannot be read and when
    // the id is not well formed (see IsWellFormedFunctionId).
    STDMETHOD(IsPrintIsEnabled)(BSTR functionId, VARIANT_BOOL* printable) override;

    // A function id that may be looked up: 1 to 64 characters, each an ASCII letter or digit,
    // '-', '_' or '.'. The id comes from outside and is put into a query; nothing else is let in.
    static bool IsWellFormedFunctionId(std::wstring_view functionId);

protected:
    DtmMenu();
    ~DtmMenu() override;

private:
    [[nodiscard]] HRESULT ReadPrintable(std::wstring_view functionId, VARIANT_BOOL* printable);
};
