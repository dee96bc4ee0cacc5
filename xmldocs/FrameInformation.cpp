/*
 * Loads the frame's environment document and tells the shared version getters where its FDT
 * version element is. ParseText loads the text and then binds the prefixes that kVersionPath uses,
 * so the getters depend on a successful parse. Text that does not load is logged and also fails
 * the call, unlike in DtmMenu, which goes on after logging.
 */
#include "xmldocs/FrameInformation.h"

#include <string>

namespace {

// Prefixes are local to each document class: "x" is the environment schema here but the data types
// schema in DtmInformation. A path cannot be copied between them unchanged.
constexpr wchar_t kFrameNamespaces[] =
    L"xmlns:x='x-schema:DTMEnvironmentSchema.xml' "
    L"xmlns:fdtvers='x-schema:DTMInformationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kVersionPath[] = L"x:FDT/x:FrameVersion/fdtvers:FDTVersion";
// The number of the error pending when a load fails: there is none on that path.
constexpr LONG kNoPendingError = 0;

}  // namespace

FrameInformation::FrameInformation() : FdtVersionDocument(L"DTMFrameInformation", L"FrameInformation", kVersionPath) {}

FrameInformation::~FrameInformation() = default;

HRESULT FrameInformation::ParseText(BSTR xmlData)
{
    IXMLDOMDocument2* document = Document();
    if (document == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR empty(L"");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // Malformed or null input still returns a success code here, so the loaded flag decides.
    HRESULT hr = document->loadXML(xmlData != nullptr ? xmlData : static_cast<BSTR>(empty), &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    if (loaded != VARIANT_TRUE) {
        // Stays 0 if the parse error cannot be obtained. As 0 reads as success, the method then
        // returns E_FAIL, while a negative code is returned unchanged.
        long errorCode = 0;
        CComPtr<IXMLDOMParseError> parseError;
        if (SUCCEEDED(document->get_parseError(&parseError)) && parseError) {
            (void)parseError->get_errorCode(&errorCode);
        }
        std::wstring message = L"IXmlParser_Parse::";
        message += LastParseErrorReason();
        message += L"parseError = ";
        message += std::to_wstring(errorCode);
        message += L",Error Code = ";
        message += std::to_wstring(kNoPendingError);
        hr = LogError(message);
        if (FAILED(hr)) {
            return hr;
        }
        // The parse error's code is the result; a code that reads as success still fails.
        const HRESULT parseFailure = static_cast<HRESULT>(errorCode);
        return FAILED(parseFailure) ? parseFailure : E_FAIL;
    }
    return SetSelectionNamespaces(kFrameNamespaces);
}
