/*
 * Reads and writes attributes of three elements in a basic channel parameter document. ParseText
 * loads the text and binds the prefixes that the paths below use, so it has to come before the
 * property calls. Each property call finds its element first and stops if that fails. The version
 * and channel setters go through WriteAttributes, which changes their attributes as a group, and
 * the matching getters go through ReadText, which hands string ownership to the caller. The
 * gateway bus category takes the simpler single-attribute route.
 */
#include "xmldocs/BasicChannelParameters.h"

#include <array>
#include <span>

namespace {

// XPath 1.0 treats an unprefixed name as having no namespace, so even elements in the document's
// default namespace need a prefix here. The x prefix exists only for these queries and need not
// appear in the document.
constexpr wchar_t kSelectionNamespaces[] =
    L"xmlns:x='x-schema:FDTBasicChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr XmlNodePath kVersionInformation = XmlNodePath::XPath(L"x:FDT/x:FDTChannelType/fdt:VersionInformation");
constexpr XmlNodePath kBasicChannel = XmlNodePath::XPath(L"x:FDT/x:FDTBasicChannel");
constexpr XmlNodePath kChannelType = XmlNodePath::XPath(L"x:FDT/x:FDTChannelType");
constexpr wchar_t kGatewayBusCategory[] = L"gatewayBusCategory";

// The order is a contract: SetVersionInformation and GetVersionInformation pair these names with
// their arguments by index, with the date last at index 3.
constexpr std::array<const wchar_t*, 4> kVersionAttributes = {L"name", L"vendor", L"version", L"date"};
constexpr std::array<const wchar_t*, 2> kChannelAttributes = {L"fdt:tag", L"fdt:id"};

// Sizes the fixed arrays in WriteAttributes, so it must be at least the length of the longest name
// list, now the four version attributes.
constexpr std::size_t kMostAttributes = 4;

// Sets the typed values of existing attributes of one element, all or none: every attribute is
// looked up before the first is changed, and a value that cannot be set puts back the texts
// already replaced.
HRESULT WriteAttributes(IXMLDOMElement* element, std::span<const wchar_t* const> names,
                        std::span<const CComVariant> values)
{
    std::array<CComPtr<IXMLDOMNode>, kMostAttributes> attributes;
    std::array<CComBSTR, kMostAttributes> oldTexts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        HRESULT hr = XmlDocumentObject::FindAttribute(element, names[i], &attributes[i]);
        if (SUCCEEDED(hr)) {
            hr = attributes[i]->get_text(&oldTexts[i]);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    // If the date at index 3 is rejected, the texts at 0 to 2 are put back and the date's error is
    // returned. Results of the restoring calls are ignored so that they cannot hide that first
    // error.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const HRESULT hr = attributes[i]->put_nodeTypedValue(values[i]);
        if (FAILED(hr)) {
            for (std::size_t done = 0; done < i; ++done) {
                (void)attributes[done]->put_text(oldTexts[done]);
            }
            return hr;
        }
    }
    return S_OK;
}

// Reads an attribute's text into an in/out string argument, freeing the text it held.
HRESULT ReadText(IXMLDOMElement* element, const wchar_t* name, BSTR* text)
{
    CComVariant value;
    const HRESULT hr = XmlDocumentObject::ReadAttribute(element, name, VT_BSTR, &value);
    if (FAILED(hr)) {
        return hr;
    }
    // The old text is freed only once the new one has been read, so a failed read leaves the
    // argument as it was. The argument must hold null or a valid BSTR on entry, since
    // SysFreeString takes either.
    SysFreeString(*text);
    *text = value.bstrVal;
    value.vt = VT_EMPTY;  // the text now belongs to the caller
    return S_OK;
}

}  // namespace

BasicChannelParameters::BasicChannelParameters() : XmlDocumentComObject(L"BasicChannelParameters") {}

BasicChannelParameters::~BasicChannelParameters() = default;

HRESULT BasicChannelParameters::ParseText(BSTR xmlData)
{
    // The flag is not examined: only a failed HRESULT stops here, so the prefixes are also bound
    // when the text did not load.
    bool loaded = false;
    const HRESULT hr = LoadText(xmlData, &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    return SetSelectionNamespaces(kSelectionNamespaces);
}

STDMETHODIMP BasicChannelParameters::SetVersionInformation(BSTR dtmname, BSTR vendorname, BSTR dtmversion, DATE dtmdate)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> element;
        const HRESULT hr = FindElement(kVersionInformation, &element);
        if (FAILED(hr)) {
            return hr;
        }
        // Same order as kVersionAttributes. DATE is a plain double, so VT_DATE must be named to
        // mark the value as a date.
        const CComVariant values[] = {CComVariant(BstrView(dtmname)), CComVariant(BstrView(vendorname)),
                                      CComVariant(BstrView(dtmversion)), CComVariant(dtmdate, VT_DATE)};
        return WriteAttributes(element, kVersionAttributes, values);
    });
}

STDMETHODIMP BasicChannelParameters::GetVersionInformation(BSTR* dtmname, BSTR* vendorname, BSTR* dtmversion,
                                                           DATE* dtmdate)
{
    return CallGuarded([&]() -> HRESULT {
        // All four pointers are checked before anything is read, so a null one leaves the other
        // arguments untouched.
        if (dtmname == nullptr || vendorname == nullptr || dtmversion == nullptr || dtmdate == nullptr) {
            return E_POINTER;
        }
        CComPtr<IXMLDOMElement> element;
        HRESULT hr = FindElement(kVersionInformation, &element);
        if (FAILED(hr)) {
            return hr;
        }
        BSTR* const texts[] = {dtmname, vendorname, dtmversion};
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            hr = ReadText(element, kVersionAttributes[i], texts[i]);
            if (FAILED(hr)) {
                return hr;
            }
        }
        CComVariant date;
        // Read into a variant first, so the caller's date changes only when the attribute was
        // found and read as a date.
        hr = ReadAttribute(element, kVersionAttributes[3], VT_DATE, &date);
        if (FAILED(hr)) {
            return hr;
        }
        *dtmdate = date.date;
        return S_OK;
    });
}

STDMETHODIMP BasicChannelParameters::SetBasicChannel(BSTR tag, BSTR id)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> element;
        const HRESULT hr = FindElement(kBasicChannel, &element);
        if (FAILED(hr)) {
            return hr;
        }
        const CComVariant values[] = {CComVariant(BstrView(tag)), CComVariant(BstrView(id))};
        return WriteAttributes(element, kChannelAttributes, values);
    });
}

STDMETHODIMP BasicChannelParameters::GetBasicChannel(BSTR* tag, BSTR* id)
{
    return CallGuarded([&]() -> HRESULT {
        if (tag == nullptr || id == nullptr) {
            return E_POINTER;
        }
        CComPtr<IXMLDOMElement> element;
        HRESULT hr = FindElement(kBasicChannel, &element);
        if (FAILED(hr)) {
            return hr;
        }
        hr = ReadText(element, kChannelAttributes[0], tag);
        if (FAILED(hr)) {
            return hr;
        }
        return ReadText(element, kChannelAttributes[1], id);
    });
}

STDMETHODIMP BasicChannelParameters::get_GatewayBusCategory(BSTR* category)
{
    return CallGuarded([&] { return GetString(kChannelType, kGatewayBusCategory, category); });
}

STDMETHODIMP BasicChannelParameters::put_GatewayBusCategory(BSTR category)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> element;
        const HRESULT hr = FindElement(kChannelType, &element);
        if (FAILED(hr)) {
            return hr;
        }
        // Only the channel type element has to exist. AddAttribute is used instead of
        // WriteAttributes because the latter fails on a missing attribute.
        return AddAttribute(element, kGatewayBusCategory, BstrView(category));
    });
}
