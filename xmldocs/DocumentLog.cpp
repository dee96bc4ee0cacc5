/*
 * Sends error and debug texts to the DTM's logger and words failure codes for such entries. Both
 * public log functions go through Log, which picks the logger method by its flag.
 */
#include "xmldocs/DocumentLog.h"

#include "platform/automation/ComBstr.h"
#include "platform/gendtm/GenericDtm.h"
#include "xmldocs/frame/XmlObjectErrors.h"

#include <new>

namespace {

CComBSTR MakeBstr(std::wstring_view text)
{
    CComBSTR result(text);
    // A failed allocation is thrown, not returned, and passes through Log and its wrappers, so
    // their callers need to handle std::bad_alloc as well as a failed HRESULT.
    if (!result) {
        throw std::bad_alloc();
    }
    return result;
}

HRESULT Log(IGenericDtm* logger, bool error, std::wstring_view source, std::wstring_view text)
{
    if (logger == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR sourceText = MakeBstr(source);
    CComBSTR message = MakeBstr(text);
    return error ? logger->Error(sourceText, message) : logger->Debug(sourceText, message);
}

}  // namespace

HRESULT LogErrorAs(IGenericDtm* logger, std::wstring_view source, std::wstring_view text)
{
    return Log(logger, true, source, text);
}

HRESULT LogDebugAs(IGenericDtm* logger, std::wstring_view source, std::wstring_view text)
{
    return Log(logger, false, source, text);
}

std::wstring ErrorCodeText(HRESULT failure)
{
    std::wstring text = L"ErroCode = ";
    text += std::to_wstring(XmlResultNumber(failure));
    text += L" ,Description = ";
    text += XmlErrorDescription(failure);
    return text;
}
