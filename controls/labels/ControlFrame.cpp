/*
 * Carries out what the controls share behind their handlers: turning a failure into one log line,
 * starting a function, keeping a tooltip window and moving typed values to and from a property
 * bag. Errors pass through the thread's Err object, which LogError fills, reads and clears in that
 * order. The tooltip functions work on a pointer the caller keeps between calls. The readers and
 * writers come in pairs that have to agree on key, type and default.
 */
#include "controls/labels/ControlFrame.h"

#include "controls/Tooltip.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/usercontrol/ErrObject.h"

namespace wren::controls {

namespace {

// Window handles carry 32 significant bits even in a 64-bit process, so the narrowing loses
// nothing.
LONG LongOf(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

void LogError(_Logger* logger, std::wstring_view message, HRESULT hr, std::wstring_view separator)
{
    // Catch has to come first, as it loads hr into Err, from which the description is read. The
    // message and number are joined without a space: "Failed", 91 and ":" give "Failed91:" and
    // then the description.
    const LONG number = Err().Catch(hr);
    std::wstring line(message);
    line += std::to_wstring(number);
    line += separator;
    line += Err().Description();
    // Comes before the logger test so that the error is cleared either way.
    Err().Clear();
    if (logger == nullptr) return;
    CComVariant ignored;
    (void)logger->Error(CComBSTR(line.c_str()), &ignored);
}

}  // namespace

// Takes the length from the BSTR itself, so embedded null characters survive; a null BSTR counts
// as empty.
std::wstring TextOf(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

void ClearErrorState()
{
    Err().Clear();
    (void)SetErrorInfo(0, nullptr);
}

void LogHandledError(_Logger* logger, std::wstring_view message, HRESULT hr)
{
    LogError(logger, message, hr, L" ,Description = ");
}

void LogTooltipError(_Logger* logger, std::wstring_view message, HRESULT hr) { LogError(logger, message, hr, L":"); }

// Only the object the chosen type needs is tested: type 2 works with a null dtm, and type 7
// returns S_OK with both null.
HRESULT LaunchFunction(LONG launchType, IGenericDtm* dtm, IDtmContainerControl* container, LONG functionId)
{
    switch (launchType) {
    case kLaunchActiveX:
        if (dtm == nullptr) return Err().Raise(kErrObjectNotSet);
        return dtm->OpenActiveXControl(functionId);
    case kLaunchDialog:
        if (dtm == nullptr) return Err().Raise(kErrObjectNotSet);
        return dtm->OpenDialogActiveXControl(functionId);
    case kLaunchContainerUI:
        if (container == nullptr) return Err().Raise(kErrObjectNotSet);
        return container->LaunchUI(functionId);
    default: return S_OK;
    }
}

void RebuildTooltip(CComPtr<_cTooltip>& tooltip, HWND parent, HWND tool, const std::wstring& text, bool build,
                    _Logger* logger, std::wstring_view message)
{
    if (!tooltip) {
        const HRESULT hr = cTooltip::CreateInstance(nullptr, IID__cTooltip, reinterpret_cast<void**>(&tooltip));
        if (FAILED(hr)) {
            LogTooltipError(logger, message, hr);
            return;
        }
    }
    (void)tooltip->Destroy();
    if (!build) return;
    LONG parentHandle = LongOf(parent);
    LONG width = kControlTooltipMaxWidth;
    LONG visible = kControlTooltipVisibleTime;
    LONG delay = kControlTooltipDelayTime;
    LONG toolHandle = LongOf(tool);
    CComBSTR caption(static_cast<int>(text.size()), text.data());
    VARIANT_BOOL centre = VARIANT_FALSE;
    // The braced list runs its calls from left to right, so the window is created before it is
    // configured. All five have run before the first result is looked at.
    const HRESULT steps[] = {tooltip->Create(&parentHandle), tooltip->put_MaxWidth(&width),
                             tooltip->put_VisibleTime(&visible), tooltip->put_DelayTime(&delay),
                             tooltip->AddControl(&toolHandle, &caption.m_str, &centre)};
    for (const HRESULT hr : steps) {
        if (FAILED(hr)) LogTooltipError(logger, message, hr);
    }
}

void EndTooltip(CComPtr<_cTooltip>& tooltip)
{
    if (tooltip) (void)tooltip->Destroy();
    tooltip.Release();
}

HRESULT ReadText(PropertyBag& bag, std::wstring_view key, const std::wstring& fallback, std::wstring* value)
{
    CComVariant read;
    HRESULT hr = bag.ReadProperty(key, CComVariant(fallback.c_str()), &read);
    if (SUCCEEDED(hr)) hr = read.ChangeType(VT_BSTR);
    // The out value is written only on success, so a caller's preset survives a failure.
    if (SUCCEEDED(hr)) *value = TextOf(read.bstrVal);
    return hr;
}

HRESULT ReadLong(PropertyBag& bag, std::wstring_view key, LONG fallback, LONG* value)
{
    CComVariant read;
    HRESULT hr = bag.ReadProperty(key, CComVariant(fallback), &read);
    if (SUCCEEDED(hr)) hr = read.ChangeType(VT_I4);
    if (SUCCEEDED(hr)) *value = read.lVal;
    return hr;
}

HRESULT ReadShort(PropertyBag& bag, std::wstring_view key, SHORT fallback, SHORT* value)
{
    CComVariant read;
    HRESULT hr = bag.ReadProperty(key, CComVariant(fallback), &read);
    // The conversion fails for numbers outside the SHORT range, such as 40000, instead of cutting
    // them off.
    if (SUCCEEDED(hr)) hr = read.ChangeType(VT_I2);
    if (SUCCEEDED(hr)) *value = read.iVal;
    return hr;
}

HRESULT ReadBool(PropertyBag& bag, std::wstring_view key, bool fallback, VARIANT_BOOL* value)
{
    CComVariant read;
    HRESULT hr = bag.ReadProperty(key, CComVariant(fallback), &read);
    if (SUCCEEDED(hr)) hr = read.ChangeType(VT_BOOL);
    if (SUCCEEDED(hr)) *value = read.boolVal;
    return hr;
}

HRESULT WriteText(PropertyBag& bag, std::wstring_view key, const std::wstring& value, const std::wstring& fallback)
{
    return bag.WriteProperty(key, CComVariant(value.c_str()), CComVariant(fallback.c_str()));
}

HRESULT WriteLong(PropertyBag& bag, std::wstring_view key, LONG value, LONG fallback)
{
    return bag.WriteProperty(key, CComVariant(value), CComVariant(fallback));
}

HRESULT WriteShort(PropertyBag& bag, std::wstring_view key, SHORT value, SHORT fallback)
{
    return bag.WriteProperty(key, CComVariant(value), CComVariant(fallback));
}

HRESULT WriteBool(PropertyBag& bag, std::wstring_view key, VARIANT_BOOL value, bool fallback)
{
    // A VARIANT_BOOL is a short and would make a number variant; the comparison turns it into a
    // bool, like the default.
    return bag.WriteProperty(key, CComVariant(value != VARIANT_FALSE), CComVariant(fallback));
}

HRESULT ReadPicture(PropertyBag& bag, std::wstring_view key, IPictureDisp** picture)
{
    *picture = nullptr;
    CComVariant read;
    // The empty default marks an absent key, which is told apart from a value of the wrong type
    // below.
    HRESULT hr = bag.ReadProperty(key, CComVariant(), &read);
    if (FAILED(hr) || read.vt == VT_EMPTY) return hr;
    if (read.vt != VT_DISPATCH && read.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
    if (read.punkVal == nullptr) return S_OK;
    return read.punkVal->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(picture));
}

HRESULT WritePicture(PropertyBag& bag, std::wstring_view key, IPictureDisp* picture)
{
    // No key is written, which ReadPicture later returns as no picture.
    if (picture == nullptr) return S_OK;
    return bag.WriteProperty(key, CComVariant(static_cast<IDispatch*>(picture)), CComVariant());
}

}  // namespace wren::controls
