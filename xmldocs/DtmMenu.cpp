/*
 * Answers whether a function may be printed by looking up its id in a loaded functions document.
 * ParseText loads the text and binds the query prefixes; IsPrintIsEnabled then has ReadPrintable
 * check the id, build an XPath from it and read the flag. Failures on the way become a log entry
 * and the answer false, so a caller sees an error code just for a null output pointer, a failing
 * log or what CallGuarded itself reports.
 */
#include "xmldocs/DtmMenu.h"

#include "xmldocs/DocumentLog.h"

#include <string>

namespace {

constexpr wchar_t kMenuNamespaces[] =
    L"xmlns:x='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'";
constexpr wchar_t kPrintable[] = L"printable";
constexpr std::size_t kMaxFunctionIdLength = 64;

// A function id that is not well formed; it is not looked up.
constexpr HRESULT kMalformedFunctionId = E_INVALIDARG;
constexpr wchar_t kMalformedFunctionIdText[] = L"The function id is not well formed";

// No quote, bracket, slash or space is accepted, so an id that passes cannot end the quoted text
// in ReadPrintable's query. The ranges are written out because iswalnum depends on the locale.
bool IsFunctionIdCharacter(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'-' || c == L'_' ||
           c == L'.';
}

}  // namespace

DtmMenu::DtmMenu() : XmlDocumentComObject(L"DtmMenu") {}

DtmMenu::~DtmMenu() = default;

bool DtmMenu::IsWellFormedFunctionId(std::wstring_view functionId)
{
    // An empty id needs its own test, since the loop below would accept it. A length of 64 passes
    // and 65 does not.
    if (functionId.empty() || functionId.size() > kMaxFunctionIdLength) {
        return false;
    }
    for (const wchar_t c : functionId) {
        if (!IsFunctionIdCharacter(c)) {
            return false;
        }
    }
    return true;
}

HRESULT DtmMenu::ParseText(BSTR xmlData)
{
    IXMLDOMDocument2* document = Document();
    if (document == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComBSTR empty(L"");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // loadXML reports malformed text with S_FALSE, which FAILED does not catch, so the loaded flag
    // is tested as well. A null argument is loaded as empty text and ends up there too.
    HRESULT hr = document->loadXML(xmlData != nullptr ? xmlData : static_cast<BSTR>(empty), &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    if (loaded != VARIANT_TRUE) {
        // Once logged, a load failure does not end the method: the prefixes are still bound, so a
        // later lookup finds no Function rather than failing on an unknown prefix.
        hr = LogError(L"::Parse Load Failed" + LastParseErrorReason());
        if (FAILED(hr)) {
            return hr;
        }
    }
    return SetSelectionNamespaces(kMenuNamespaces);
}

HRESULT DtmMenu::ReadPrintable(std::wstring_view functionId, VARIANT_BOOL* printable)
{
    if (!IsWellFormedFunctionId(functionId)) {
        return kMalformedFunctionId;
    }
    // The id "F1" gives //x:Function[@functionId="F1"]. The check above must stay ahead of this,
    // because the id is inserted without escaping.
    std::wstring path = L"//x:Function[@functionId=\"";
    path += functionId;
    path += L"\"]";
    CComPtr<IXMLDOMNode> function;
    HRESULT hr = SelectNode(path, &function);
    if (FAILED(hr)) {
        return hr;
    }
    // No match is a success with a null node. Returning LogError's result keeps it a success, so
    // IsPrintIsEnabled adds no second entry and its preset VARIANT_FALSE stands.
    if (!function) {
        std::wstring message = L"Given function id ";
        message += functionId;
        message += L" Not defined in the xml data";
        return LogError(message);
    }
    CComVariant flag;
    // Asking for VT_BOOL is what makes boolVal the valid member of the VARIANT below.
    hr = ReadAttribute(function, kPrintable, VT_BOOL, &flag);
    if (FAILED(hr)) {
        return hr;
    }
    *printable = flag.boolVal;
    return S_OK;
}

STDMETHODIMP DtmMenu::IsPrintIsEnabled(BSTR functionId, VARIANT_BOOL* printable)
{
    return CallGuarded([&]() -> HRESULT {
        if (printable == nullptr) {
            return E_POINTER;
        }
        *printable = VARIANT_FALSE;
        const HRESULT failure = ReadPrintable(BstrView(functionId), printable);
        if (SUCCEEDED(failure)) {
            return S_OK;
        }
        *printable = VARIANT_FALSE;
        std::wstring message = L"Error in IsPrintIsEnabled: ";
        message += std::to_wstring(XmlResultNumber(failure));
        message += L"  ";
        message +=
            failure == kMalformedFunctionId ? std::wstring(kMalformedFunctionIdText) : XmlErrorDescription(failure);
        const HRESULT hr = LogError(message);
        return FAILED(hr) ? hr : S_OK;
    });
}
