/*
 * Routes the four message members through Forward, which calls the business object's method given
 * by member pointer and passes the name that Init stored.
 */
#include "controls/Logger.h"

STDMETHODIMP Logger::DebugL(BSTR logData, VARIANT* result) { return Forward(&IGenericDtm::Debug, logData, result); }

STDMETHODIMP Logger::Info(BSTR logData, VARIANT* result) { return Forward(&IGenericDtm::Info, logData, result); }

STDMETHODIMP Logger::Error(BSTR logData, VARIANT* result) { return Forward(&IGenericDtm::Error, logData, result); }

STDMETHODIMP Logger::Fatel(BSTR logData, VARIANT* result) { return Forward(&IGenericDtm::Fatal, logData, result); }

STDMETHODIMP Logger::Init(IGenericDtm* dtmLog, BSTR loggerName)
{
    m_dtmLog = dtmLog;
    // Built from length and pointer, so a name with embedded zeros is kept whole.
    m_name = CComBSTR(static_cast<int>(SysStringLen(loggerName)), loggerName);
    return S_OK;
}

HRESULT Logger::Forward(LogMethod method, BSTR logData, VARIANT* result)
{
    // Emptied before the early return, so the caller gets a valid VARIANT even when the message is
    // dropped.
    if (result != nullptr) VariantInit(result);
    if (!m_dtmLog) return S_OK;
    // A call back into Init while the business object logs must not free what it is using.
    CComPtr<IGenericDtm> dtmLog = m_dtmLog;
    CComBSTR name = m_name;
    return (dtmLog.p->*method)(name, logData);
}
