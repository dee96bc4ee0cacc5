/*
 * Exposes the DTM information document as COM properties, each tied to one attribute of one
 * element, so the values live in the XML document and no accessor keeps a copy. An accessor passes
 * a node path, an attribute name and the caller's argument to a typed helper inside CallGuarded.
 * ParseText has to run first, because it supplies the text and binds the prefixes that the XPath
 * constants use. GetAttribueValue and SetAttribueValue take the path from the caller instead, and
 * the two Add methods share AddTwoAttributes, which can create attributes that the document does
 * not have yet.
 */
#include "xmldocs/DtmInformation.h"

namespace {

// Tag constants give just an element name, while the XPath constants below spell out the route
// from the root element.
constexpr XmlNodePath kDeviceIcon = XmlNodePath::Tag(L"fdt:DeviceIcon");
constexpr XmlNodePath kDeviceTypeTag = XmlNodePath::Tag(L"fdt:DtmDeviceType");
constexpr XmlNodePath kDtmVersionInformation = XmlNodePath::Tag(L"fdt:VersionInformation");
// The path text has its own constant because AddTwoAttributes takes text and the accessors take an
// XmlNodePath. Building both from one string keeps the version properties and
// AddReleaseAndBuildInfo on the same element.
constexpr std::wstring_view kFdtVersionPath = L"fdt:FDT/fdt:DtmInfo/fdt:FDTVersion";
constexpr XmlNodePath kFdtVersion = XmlNodePath::XPath(kFdtVersionPath);
// The last step uses "x" and the steps above it use "fdt": the device type element belongs to the
// data types namespace, its ancestors to the DTM information namespace. With "fdt" in the last
// step the query would look in the wrong namespace.
constexpr std::wstring_view kDeviceTypePath = L"fdt:FDT/fdt:DtmInfo/fdt:DtmDeviceTypes/x:DtmDeviceType";
constexpr XmlNodePath kDeviceType = XmlNodePath::XPath(kDeviceTypePath);
constexpr XmlNodePath kSchemaPath = XmlNodePath::XPath(L"fdt:FDT/fdt:DtmInfo/fdt:DtmSchemaPaths/fdt:DtmSchemaPath");

}  // namespace

DtmInformation::DtmInformation() : XmlDocumentComObject(L"DtmInformation") {}

DtmInformation::~DtmInformation() = default;

// The XPath constants depend on the prefixes bound here, so renaming one in kSelectionNamespaces
// means changing those paths too. XPath compares namespace URIs, so the document itself may use
// other prefixes.
HRESULT DtmInformation::ParseText(BSTR xmlData) { return ParseFixedListForm(xmlData, kSelectionNamespaces); }

STDMETHODIMP DtmInformation::get_ImagePath(BSTR* path)
{
    return CallGuarded([&] { return GetString(kDeviceIcon, L"path", path); });
}

STDMETHODIMP DtmInformation::put_ImagePath(BSTR path)
{
    return CallGuarded([&] { return PutString(kDeviceIcon, L"path", path); });
}

STDMETHODIMP DtmInformation::put_DeviceTypeInformationPath(BSTR path)
{
    // This attribute is separate from "deviceTypeInformation", which put_DeviceTypeInformation
    // writes through the XPath constant.
    return CallGuarded([&] { return PutString(kDeviceTypeTag, L"deviceTypeInformationPath", path); });
}

STDMETHODIMP DtmInformation::get_dtmname(BSTR* name)
{
    // Name, vendor, version and date are attributes of the same version information element; their
    // accessors differ in the attribute and, for the date, in the type.
    return CallGuarded([&] { return GetString(kDtmVersionInformation, L"name", name); });
}

STDMETHODIMP DtmInformation::put_dtmname(BSTR name)
{
    return CallGuarded([&] { return PutString(kDtmVersionInformation, L"name", name); });
}

STDMETHODIMP DtmInformation::get_vendorname(BSTR* name)
{
    return CallGuarded([&] { return GetString(kDtmVersionInformation, L"vendor", name); });
}

STDMETHODIMP DtmInformation::put_vendorname(BSTR name)
{
    return CallGuarded([&] { return PutString(kDtmVersionInformation, L"vendor", name); });
}

STDMETHODIMP DtmInformation::get_dtmversion(BSTR* version)
{
    return CallGuarded([&] { return GetString(kDtmVersionInformation, L"version", version); });
}

STDMETHODIMP DtmInformation::put_dtmversion(BSTR version)
{
    return CallGuarded([&] { return PutString(kDtmVersionInformation, L"version", version); });
}

STDMETHODIMP DtmInformation::get_dtmdate(DATE* date)
{
    // A DATE is a double that counts days, with the time of day in the fraction: a value ending in
    // .5 is noon. Going through GetDate and PutDate keeps the text form of the date out of this
    // class.
    return CallGuarded([&] { return GetDate(kDtmVersionInformation, L"date", date); });
}

STDMETHODIMP DtmInformation::put_dtmdate(DATE date)
{
    return CallGuarded([&] { return PutDate(kDtmVersionInformation, L"date", date); });
}

STDMETHODIMP DtmInformation::get_FdtVersionMajor(short* major)
{
    // The FDT version is held as two numbers, so version 1.2 is major 1 and minor 2. They are
    // written by separate calls, and between the two the document holds one new and one old part.
    return CallGuarded([&] { return GetShort(kFdtVersion, L"major", major); });
}

STDMETHODIMP DtmInformation::get_FdtVersionMinor(short* minor)
{
    return CallGuarded([&] { return GetShort(kFdtVersion, L"minor", minor); });
}

STDMETHODIMP DtmInformation::put_FdtVersionMajor(short major)
{
    return CallGuarded([&] { return PutShort(kFdtVersion, L"major", major); });
}

STDMETHODIMP DtmInformation::put_FdtVersionMinor(short minor)
{
    return CallGuarded([&] { return PutShort(kFdtVersion, L"minor", minor); });
}

STDMETHODIMP DtmInformation::get_DeviceTypeInformation(BSTR* information)
{
    return CallGuarded([&] { return GetString(kDeviceType, L"deviceTypeInformation", information); });
}

STDMETHODIMP DtmInformation::put_DeviceTypeInformation(BSTR information)
{
    return CallGuarded([&] { return PutString(kDeviceType, L"deviceTypeInformation", information); });
}

STDMETHODIMP DtmInformation::put_DtmSchemaPath(BSTR path)
{
    // The prefix is part of this attribute's name; the other attribute names used by this class
    // have none.
    return CallGuarded([&] { return PutString(kSchemaPath, L"fdt:path", path); });
}

STDMETHODIMP DtmInformation::get_readAccess(VARIANT_BOOL* access)
{
    // VARIANT_TRUE is -1, not 1, so callers should compare the result with VARIANT_FALSE or
    // VARIANT_TRUE.
    return CallGuarded([&] { return GetBool(kDeviceType, L"readAccess", access); });
}

STDMETHODIMP DtmInformation::put_readAccess(VARIANT_BOOL access)
{
    return CallGuarded([&] { return PutBool(kDeviceType, L"readAccess", access); });
}

STDMETHODIMP DtmInformation::get_ManufacturerId(LONG* id)
{
    return CallGuarded([&] { return GetLong(kDeviceType, L"manufacturerId", id); });
}

STDMETHODIMP DtmInformation::put_ManufacturerId(LONG id)
{
    return CallGuarded([&] { return PutLong(kDeviceType, L"manufacturerId", id); });
}

STDMETHODIMP DtmInformation::get_deviceTypeId(LONG* id)
{
    return CallGuarded([&] { return GetLong(kDeviceType, L"deviceTypeId", id); });
}

STDMETHODIMP DtmInformation::put_deviceTypeId(LONG id)
{
    return CallGuarded([&] { return PutLong(kDeviceType, L"deviceTypeId", id); });
}

STDMETHODIMP DtmInformation::get_ClassificationId(BSTR* id)
{
    // The classification id is handled as text, unlike the manufacturer and device type ids next
    // to it, which are LONG.
    return CallGuarded([&] { return GetString(kDeviceType, L"classificationId", id); });
}

STDMETHODIMP DtmInformation::put_ClassificationId(BSTR id)
{
    return CallGuarded([&] { return PutString(kDeviceType, L"classificationId", id); });
}

STDMETHODIMP DtmInformation::get_writeAccess(VARIANT_BOOL* access)
{
    return CallGuarded([&] { return GetBool(kDeviceType, L"writeAccess", access); });
}

STDMETHODIMP DtmInformation::put_writeAccess(VARIANT_BOOL access)
{
    return CallGuarded([&] { return PutBool(kDeviceType, L"writeAccess", access); });
}

STDMETHODIMP DtmInformation::GetAttribueValue(BSTR path, BSTR attr, BSTR* value)
{
    // The caller's XPath uses the prefixes bound by ParseText. For example,
    // "fdt:FDT/fdt:DtmInfo/fdt:FDTVersion" with "major" reads the attribute behind
    // get_FdtVersionMajor, but as text.
    return CallGuarded([&] { return GetString(XmlNodePath::XPath(BstrView(path)), BstrView(attr), value); });
}

STDMETHODIMP DtmInformation::SetAttribueValue(BSTR path, BSTR attr, VARIANT value, VARIANT* result)
{
    return CallGuarded([&]() -> HRESULT {
        // A caller may pass null when it does not want the result. VariantInit runs before the
        // write, so the result is empty even if the write fails, and it does not free anything the
        // VARIANT held before.
        if (result != nullptr) {
            VariantInit(result);
        }
        return PutAttributeValue(XmlNodePath::XPath(BstrView(path)), BstrView(attr), value);
    });
}

STDMETHODIMP DtmInformation::AddReleaseAndBuildInfo(BSTR release, BSTR build)
{
    return CallGuarded([&] { return AddTwoAttributes(kFdtVersionPath, L"release", release, L"build", build); });
}

STDMETHODIMP DtmInformation::AddDtmDevTypeIdandVersion(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion)
{
    return CallGuarded([&] {
        return AddTwoAttributes(kDeviceTypePath, L"dtmDevTypeID", dtmDevTypeID, L"dtmDevTypeIDVersion",
                                dtmDevTypeIDVersion);
    });
}

// Selects the element once and then adds the attributes in order, stopping at the first failure.
// There is no rollback: if the second attribute fails, the first stays in the document.
HRESULT DtmInformation::AddTwoAttributes(std::wstring_view xpath, std::wstring_view firstName, BSTR firstValue,
                                         std::wstring_view secondName, BSTR secondValue)
{
    CComPtr<IXMLDOMElement> element;
    HRESULT hr = SelectElement(xpath, &element);
    if (FAILED(hr)) {
        return hr;
    }
    hr = AddAttribute(element, firstName, BstrView(firstValue));
    if (FAILED(hr)) {
        return hr;
    }
    return AddAttribute(element, secondName, BstrView(secondValue));
}
