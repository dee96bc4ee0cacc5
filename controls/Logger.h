#pragma once
// Logger: the control library's named logger. It writes nothing itself: every message goes to
// the business object's log (IGenericDtm::Debug, Info, Error, Fatal) with the logger's name as
// its source; the business object drops Info. A logger without business object (before Init,
// or initialised with none) drops every message without error. A failure of the business
// object's method is the member's failure. Every data control holds one, named after its class
// ("DTMDataComboBox", ...), created by GetLogger (Log.h). A host reaches the members late-bound
// too, at DISPIDs 0x60030000 (DebugL) to 0x60030004 (Init).
//
// User-interface thread only, as the control that holds it.

#include "controls/DTMControlsWrenR1.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/GenericDtm.h"

#include <string>

class Logger : public CComObjectRootEx<CComSingleThreadModel>,
               public IDispatchImpl<_Logger>,
               public CComCoClass<Logger, &CLSID_Logger> {
public:
    BEGIN_COM_MAP(Logger)
        COM_INTERFACE_ENTRY(_Logger)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(Logger)
        DISP_METHOD(L"DebugL", 0x60030000, &Logger::DebugL, VT_VARIANT, VT_BSTR)
        DISP_METHOD(L"Info", 0x60030001, &Logger::Info, VT_VARIANT, VT_BSTR)
        DISP_METHOD(L"Error", 0x60030002, &Logger::Error, VT_VARIANT, VT_BSTR)
        DISP_METHOD(L"Fatel", 0x60030003, &Logger::Fatel, VT_VARIANT, VT_BSTR)
        DISP_METHOD(L"Init", 0x60030004, &Logger::Init, VT_EMPTY, VT_DISPATCH, VT_BSTR)
    END_DISPATCH_MAP()

    // _Logger
    STDMETHOD(DebugL)(BSTR logData, VARIANT* result) override;
    STDMETHOD(Info)(BSTR logData, VARIANT* result) override;
    STDMETHOD(Error)(BSTR logData, VARIANT* result) override;
    STDMETHOD(Fatel)(BSTR logData, VARIANT* result) override;
    // Keeps a reference to dtmLog (which may be null) and the name, in place of earlier ones.
    STDMETHOD(Init)(IGenericDtm* dtmLog, BSTR loggerName) override;

protected:
    Logger() = default;
    ~Logger() = default;

private:
    using LogMethod = HRESULT (STDMETHODCALLTYPE IGenericDtm::*)(BSTR source, BSTR text);
    [[nodiscard]] HRESULT Forward(LogMethod method, BSTR logData, VARIANT* result);

    CComPtr<IGenericDtm> m_dtmLog;
    CComBSTR m_name;
};
