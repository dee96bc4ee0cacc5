#pragma once
// DtmLib::DtmUser: the current user as the frame's user information document names it
// (project, user, user level, rights), copied once from the document object that parsed it.
// The business object keeps one and asks IsUserLevel before operations a level forbids.
//
// Any thread once built; built on the user-interface thread.

#include "platform/com/ComPtr.h"
#include "platform/gendtm/XmlDocument.h"

#include <string>

namespace DtmLib {

class DtmUser {
public:
    // Copies the properties of a user information document object (GenericDtmWrenR1's
    // UserInformation). An object that is no user information document is logged and leaves
    // every field empty; a property that cannot be read throws _com_error with its HRESULT.
    explicit DtmUser(CComPtr<IXmlObject> userInformation);
    virtual ~DtmUser();

    std::wstring GetUserLevel() const { return m_userLevel; }
    // True when level begins with the user level, letter case ignored ("Observer" agrees with
    // "observer" and with "Observers", not with "Obs"); an empty user level agrees with every
    // level name.
    bool IsUserLevel(std::wstring level) const;

    const std::wstring& GetProjectName() const noexcept { return m_projectName; }
    const std::wstring& GetUserName() const noexcept { return m_userName; }
    const std::wstring& GetLoginLocation() const noexcept { return m_loginLocation; }
    const std::wstring& GetSessionDescription() const noexcept { return m_sessionDescription; }
    bool IsAdministrator() const noexcept { return m_administrator; }
    bool IsOEMService() const noexcept { return m_oemService; }

private:
    std::wstring m_projectName;
    std::wstring m_userName;
    std::wstring m_userLevel;
    std::wstring m_loginLocation;
    std::wstring m_sessionDescription;
    bool m_administrator = false;
    bool m_oemService = false;
};

}  // namespace DtmLib
