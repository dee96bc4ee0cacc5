/*
 * Takes a one-time snapshot of the user information document. The constructor asks the object for
 * _UserInformation and copies its strings and flags through two helpers, which turn a failed
 * HRESULT into an exception. After that no reference to the document is kept, and IsUserLevel
 * compares against the copied text alone.
 */
#include "DtmLib/util/DtmUser.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComSupport.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <log4cxx/logger.h>

#include <cwctype>

namespace DtmLib {

namespace {

// The DTM's one logger.
const log4cxx::LoggerPtr& UserLogger()
{
    static const log4cxx::LoggerPtr logger = log4cxx::Logger::getLogger("qk.hart.dtmWrenrev1");
    return logger;
}

// Taking the getter as a member pointer lets every text property share one failure check, and
// CComBSTR frees the returned string even when that check throws.
std::wstring ReadText(_UserInformation* document, HRESULT (STDMETHODCALLTYPE _UserInformation::*get)(BSTR*))
{
    CComBSTR text;
    wren::ThrowIfFailed((document->*get)(&text));
    return text.str();
}

bool ReadFlag(_UserInformation* document, HRESULT (STDMETHODCALLTYPE _UserInformation::*get)(VARIANT_BOOL*))
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    wren::ThrowIfFailed((document->*get)(&flag));
    return flag == VARIANT_TRUE;
}

}  // namespace

DtmUser::DtmUser(CComPtr<IXmlObject> userInformation)
{
    CComPtr<_UserInformation> document;
    // A null object is given the code of a wrong type, so both are logged and leave the defaults;
    // any other failure throws.
    const HRESULT hr = userInformation ? userInformation.QueryInterface(&document) : E_NOINTERFACE;
    if (hr == E_NOINTERFACE) {
        LOG4CXX_ERROR(UserLogger(), "DtmUser::DtmUser : _UserInformationPtr query interface failed!");
        return;
    }
    wren::ThrowIfFailed(hr);
    m_projectName = ReadText(document, &_UserInformation::get_ProjectName);
    m_userName = ReadText(document, &_UserInformation::get_UserName);
    m_userLevel = ReadText(document, &_UserInformation::get_UserLevel);
    m_loginLocation = ReadText(document, &_UserInformation::get_LoginLocation);
    m_sessionDescription = ReadText(document, &_UserInformation::get_SessionDescription);
    m_administrator = ReadFlag(document, &_UserInformation::get_Administrator);
    m_oemService = ReadFlag(document, &_UserInformation::get_OEMService);
}

DtmUser::~DtmUser() = default;

bool DtmUser::IsUserLevel(std::wstring level) const
{
    // This check also keeps level[i] in range, as the loop below runs over the length of
    // m_userLevel.
    if (level.size() < m_userLevel.size()) {
        return false;
    }
    for (std::size_t i = 0; i < m_userLevel.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(m_userLevel[i])) != std::towlower(static_cast<wint_t>(level[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace DtmLib
