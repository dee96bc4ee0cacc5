#pragma once
// UserInformation: reads the frame's user information document (project, user, user level and
// rights). User-interface thread only.

#include "platform/com/ComObject.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlDocumentComObject.h"

class UserInformation : public XmlDocumentComObject<_UserInformation>,
                        public CComCoClass<UserInformation, &CLSID_UserInformation> {
public:
    BEGIN_COM_MAP(UserInformation)
        COM_INTERFACE_ENTRY(_UserInformation)
        XML_DOCUMENT_INTERFACE_ENTRIES(_UserInformation)
    END_COM_MAP()

    // _UserInformation. The first three fail without their attribute; LoginLocation and
    // SessionDescription give an empty text then; the two flags give false for a missing or
    // unreadable attribute (but fail before Init, like every member).
    STDMETHOD(get_ProjectName)(BSTR* projectName) override;
    STDMETHOD(get_UserName)(BSTR* userName) override;
    STDMETHOD(get_UserLevel)(BSTR* userLevel) override;
    STDMETHOD(get_LoginLocation)(BSTR* loginLocation) override;
    STDMETHOD(get_SessionDescription)(BSTR* sessionDescription) override;
    STDMETHOD(get_Administrator)(VARIANT_BOOL* administrator) override;
    STDMETHOD(get_OEMService)(VARIANT_BOOL* oemService) override;

protected:
    UserInformation();
    ~UserInformation() override;

private:
    [[nodiscard]] HRESULT GetOptionalText(std::wstring_view attribute, BSTR* value) const;
    [[nodiscard]] HRESULT GetFlag(std::wstring_view attribute, VARIANT_BOOL* value) const;
};
