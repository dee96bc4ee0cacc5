#include "xmldocs/DTMFunctionCall.h"

#include <string>

namespace {

constexpr XmlNodePath kFunctionCall = XmlNodePath::XPath(L"fdt:FDT/fdt:FDTFunctionCall");
constexpr wchar_t kFunctionId[] = L"func:functionId";

// The text of a number as the documents carry it: a blank in place of the plus sign.
std::wstring SignedText(long number)
{
    std::wstring text = std::to_wstring(number);
    if (number >= 0) {
        text.insert(text.begin(), L' ');
    }
    return text;
}

}  // namespace

DTMFunctionCall::DTMFunctionCall() : XmlDocumentComObject(L"DTMFunctionCall") {}

DTMFunctionCall::~DTMFunctionCall() = default;

STDMETHODIMP DTMFunctionCall::get_functionID(short* functionId)
{
    return CallGuarded([&] { return GetShort(kFunctionCall, kFunctionId, functionId); });
}

STDMETHODIMP DTMFunctionCall::put_functionID(short functionId)
{
    return CallGuarded([&] {
        return PutAttributeValue(kFunctionCall, kFunctionId, CComVariant(std::wstring_view(SignedText(functionId))));
    });
}
