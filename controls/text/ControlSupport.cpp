/*
 * Converts strings and XML nodes for the controls, writes their error lines and rebuilds their
 * tooltip. RebuildTooltip sends each failing HRESULT through LogFailure, which turns it into one
 * line of text and hands that to LogErrorLine. The tooltip and logger pointers belong to the
 * caller and are filled on first need, so later calls reuse the same objects.
 */
#include "controls/text/ControlSupport.h"

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/ErrObject.h"

namespace wren::controls {

HRESULT CopyText(std::wstring_view text, BSTR* out)
{
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    // Empty text still allocates a BSTR, so null here means only that memory ran out.
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The length comes from the BSTR itself, so embedded null characters survive.
std::wstring TextOfBstr(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

HRESULT CopyNode(IXMLDOMNode* node, IDispatch** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // QueryInterface adds a reference that the caller must release; a null node succeeds with a
    // null result.
    return node != nullptr ? node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out)) : S_OK;
}

void LogErrorLine(CComPtr<_Logger>& logger, std::wstring_view loggerName, const std::wstring& line)
{
    if (!logger && FAILED(GetLogger(nullptr, loggerName, &logger))) return;
    (void)logger->Error(CComBSTR(line.c_str()), nullptr);
}

void LogFailure(CComPtr<_Logger>& logger, std::wstring_view loggerName, std::wstring_view context, HRESULT failure,
                std::wstring_view separator)
{
    const LONG number = Err().Catch(failure);
    std::wstring line(context);
    // No space is added before the number: context "Error on DTPicker_Click" and number 13 give
    // "Error on DTPicker_Click13", then the separator.
    line += std::to_wstring(number);
    line += separator;
    // Has to be read before Err is cleared below.
    line += Err().Description();
    Err().Clear();
    LogErrorLine(logger, loggerName, line);
}

void RebuildTooltip(CComPtr<_cTooltip>& tooltip, const TooltipSettings& settings, const std::wstring& help,
                    bool visible, HWND control, HWND inner, std::wstring* toolTipText, CComPtr<_Logger>& logger,
                    std::wstring_view loggerName)
{
    const auto failed = [&](HRESULT hr) {
        if (SUCCEEDED(hr)) return false;
        LogFailure(logger, loggerName, settings.errorContext, hr, L":");
        return true;
    };
    std::wstring translated;
    // If translation fails, the earlier text and tooltip window both stay.
    if (failed(GetLocalizedString(help, &translated))) return;
    *toolTipText = translated;
    if (!tooltip) {
        CComObject<cTooltip>* created = nullptr;
        if (failed(CComObject<cTooltip>::CreateInstance(&created))) return;
        // CreateInstance returns an object with no references; this assignment takes the first.
        tooltip = created;
    }
    // Destroy comes before the visibility test, so a rebuild with visible false removes the old
    // window but keeps the object.
    if (failed(tooltip->Destroy()) || !visible) return;
    LONG parent = WindowValue(control);
    LONG width = settings.maxWidth;
    LONG visibleTime = settings.visibleTime;
    LONG delay = settings.delay;
    CComBSTR caption(translated.c_str());
    // Borrowed from caption, which must outlive both AddControl calls.
    BSTR text = caption.m_str;
    VARIANT_BOOL centre = VARIANT_FALSE;
    LONG innerWindow = WindowValue(inner);
    LONG ownWindow = WindowValue(control);
    // The chain stops at the first failure, so one rebuild logs at most one line.
    if (failed(tooltip->Create(&parent)) || failed(tooltip->put_MaxWidth(&width)) ||
        failed(tooltip->put_VisibleTime(&visibleTime)) || failed(tooltip->put_DelayTime(&delay)) ||
        failed(tooltip->AddControl(&innerWindow, &text, &centre))) {
        return;
    }
    (void)failed(tooltip->AddControl(&ownWindow, &text, &centre));
}

HWND TooltipWindowOf(_cTooltip* tooltip)
{
    // The cast is valid only for a cTooltip, the class RebuildTooltip creates.
    return tooltip != nullptr ? static_cast<cTooltip*>(tooltip)->WindowForTesting() : nullptr;
}

}  // namespace wren::controls
