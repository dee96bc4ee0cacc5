/*
 * Reads and writes the DTM parameter document of a HART device through XPath and the DOM. Single
 * values go straight from a path constant to a get or put of the base class. Channel references
 * and exported variables are built in steps: a helper creates an element below the one it was
 * given and passes it on, and the first failing HRESULT stops the chain. Elements appended before
 * the failure stay in the document. The channel-references element is held in m_channelReferences
 * after its first use.
 */
#include "hartxml/HartParameter.h"

#include <limits>

namespace HartXml {

namespace {

// SelectNode takes a plain string, the get and put helpers and FindElement take an XmlNodePath.
// The root and the variables are reached in both ways and so have both forms.
constexpr std::wstring_view kRootPath = L"x:FDT";
constexpr XmlNodePath kRoot = XmlNodePath::XPath(kRootPath);
constexpr XmlNodePath kDevice = XmlNodePath::XPath(L"x:FDT/x:DtmDevice");
constexpr std::wstring_view kChannelReferencesPath = L"x:FDT/x:DtmDevice/fdt:ChannelReferences";
constexpr XmlNodePath kSlaveAddress = XmlNodePath::XPath(L"x:FDT/x:DtmDevice/x:BusInformation/x:SlaveAddress");
constexpr std::wstring_view kVariablesPath = L"x:FDT/x:DtmDevice/x:ExportedVariables/fdt:DtmVariables";
constexpr XmlNodePath kVariables = XmlNodePath::XPath(kVariablesPath);
constexpr XmlNodePath kDeviceType = XmlNodePath::XPath(L"x:FDT/fdt:DtmDeviceType");
constexpr XmlNodePath kVersion = XmlNodePath::XPath(L"x:FDT/fdt:DtmDeviceType/fdt:VersionInformation");

constexpr std::wstring_view kModifiedInDevice = L"fdt:modifiedInDevice";

constexpr std::wstring_view kFailureSource = L"DtmParameter";
constexpr std::wstring_view kChannelReferenceFailure = L"Error in AddChannelReference: ";

// The exported variables are indexed by a 16-bit number from 1.
constexpr long kMaxExportedVariables = std::numeric_limits<short>::max() - 1;

// The value form an exported variable of a data type is read from: element and attribute under
// the variant element.
struct ExportedValueForm {
    // Compared whole and case-sensitively with the dataType attribute of fdt:Variant.
    std::wstring_view dataType;
    // Selected relative to fdt:Variant, so the fdt prefix must be bound by then.
    std::wstring_view element;
    std::wstring_view attribute;
};

// Used for reading only. A "float" is taken from the number attribute of fdt:NumberData; a data
// type without a row is read as an empty string.
constexpr ExportedValueForm kExportedValueForms[] = {
    {L"ascii", L"fdt:StringData", L"string"}, {L"packedAscii", L"fdt:StringData", L"string"},
    {L"int", L"fdt:NumberData", L"number"},   {L"byte", L"fdt:NumberData", L"number"},
    {L"float", L"fdt:NumberData", L"number"}, {L"date", L"fdt:TimeData", L"time"},
    {L"time", L"fdt:TimeData", L"time"},
};

}  // namespace

HartParameter::HartParameter() : HartXmlDocument(L"HartParameter", kParameterNamespaces) {}

HartParameter::~HartParameter() = default;

HRESULT HartParameter::OnInit() { return Document()->put_validateOnParse(VARIANT_TRUE); }

// ---- Document states --------------------------------------------------------------------------

STDMETHODIMP HartParameter::get_StorageState(BSTR* state)
{
    return CallGuarded([&] { return GetString(kRoot, L"fdt:storageState", state); });
}

STDMETHODIMP HartParameter::put_StorageState(BSTR state)
{
    return CallGuarded([&] { return PutString(kRoot, L"fdt:storageState", state); });
}

STDMETHODIMP HartParameter::get_DataSetState(BSTR* state)
{
    return CallGuarded([&] { return GetString(kRoot, L"fdt:dataSetState", state); });
}

STDMETHODIMP HartParameter::put_DataSetState(BSTR state)
{
    return CallGuarded([&] { return PutString(kRoot, L"fdt:dataSetState", state); });
}

STDMETHODIMP HartParameter::get_modifiedInDevice(VARIANT_BOOL* modified)
{
    return CallGuarded([&] { return GetBool(kRoot, kModifiedInDevice, modified); });
}

STDMETHODIMP HartParameter::put_modifiedInDevice(VARIANT_BOOL modified)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> root;
        const HRESULT hr = SelectNode(kRootPath, &root);
        // A search without a match succeeds with a null node, which ends here as S_OK.
        if (FAILED(hr) || !root) return FAILED(hr) ? hr : S_OK;
        // The comparison yields a bool, so the variant is a VT_BOOL and any non-zero input is
        // written as true.
        return WriteAttribute(root, kModifiedInDevice, CComVariant(modified != VARIANT_FALSE));
    });
}

STDMETHODIMP HartParameter::AddModifiedInDevice(VARIANT_BOOL modifiedInDevice)
{
    // The property put writes a typed VT_BOOL; this method hands the literal text "1" or "0" to
    // AddAttribute, which needs an element and not just a node.
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> node;
        HRESULT hr = SelectNode(kRootPath, &node);
        if (FAILED(hr) || !node) return FAILED(hr) ? hr : S_OK;
        CComPtr<IXMLDOMElement> root;
        hr = AsElement(node, &root);
        if (FAILED(hr)) return hr;
        // Any non-zero value is true, as for the modifiedInDevice property.
        return AddAttribute(root, kModifiedInDevice, modifiedInDevice != VARIANT_FALSE ? L"1" : L"0");
    });
}

// ---- Device, bus address, device type ------------------------------------------------------------

STDMETHODIMP HartParameter::get_SlaveAddress(short* address)
{
    return CallGuarded([&] { return GetShort(kSlaveAddress, L"slaveAddress", address); });
}

STDMETHODIMP HartParameter::put_SlaveAddress(short address)
{
    return CallGuarded([&] { return PutShort(kSlaveAddress, L"slaveAddress", address); });
}

STDMETHODIMP HartParameter::get_ReadAccess(VARIANT_BOOL* access)
{
    // The access flags are attributes of x:SlaveAddress itself and therefore share the path of the
    // address.
    return CallGuarded([&] { return GetBool(kSlaveAddress, L"fdt:readAccess", access); });
}

STDMETHODIMP HartParameter::put_ReadAccess(VARIANT_BOOL access)
{
    return CallGuarded([&] { return PutBool(kSlaveAddress, L"fdt:readAccess", access); });
}

STDMETHODIMP HartParameter::get_WriteAccess(VARIANT_BOOL* access)
{
    return CallGuarded([&] { return GetBool(kSlaveAddress, L"fdt:writeAccess", access); });
}

STDMETHODIMP HartParameter::put_WriteAccess(VARIANT_BOOL access)
{
    return CallGuarded([&] { return PutBool(kSlaveAddress, L"fdt:writeAccess", access); });
}

STDMETHODIMP HartParameter::get_DeviceTag(BSTR* tag)
{
    return CallGuarded([&] { return GetString(kDevice, L"fdt:tag", tag); });
}

STDMETHODIMP HartParameter::put_DeviceTag(BSTR tag)
{
    return CallGuarded([&] { return PutString(kDevice, L"fdt:tag", tag); });
}

STDMETHODIMP HartParameter::AddDtmDevTypeIdandVersion(BSTR dtmDevTypeID, BSTR dtmDevTypeIDVersion)
{
    // The attributes are written one after the other: when the version fails, the type ID is
    // already in place.
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> deviceType;
        HRESULT hr = FindElement(kDeviceType, &deviceType);
        if (FAILED(hr)) return hr;
        hr = AddAttribute(deviceType, L"dtmDevTypeID", BstrView(dtmDevTypeID));
        if (FAILED(hr)) return hr;
        return AddAttribute(deviceType, L"dtmDevTypeIDVersion", BstrView(dtmDevTypeIDVersion));
    });
}

STDMETHODIMP HartParameter::get_VersionName(BSTR* name)
{
    return CallGuarded([&] { return GetString(kVersion, L"name", name); });
}

STDMETHODIMP HartParameter::put_VersionName(BSTR name)
{
    return CallGuarded([&] { return PutString(kVersion, L"name", name); });
}

// ---- Channel references ------------------------------------------------------------------------

HRESULT HartParameter::FindChannelReferences()
{
    // Later calls stop here, so the search and the possible insertion serve the first reference
    // only.
    if (m_channelReferences) return S_OK;
    CComPtr<IXMLDOMNode> found;
    HRESULT hr = SelectNode(kChannelReferencesPath, &found);
    if (FAILED(hr)) return hr;
    if (found) return AsElement(found, &m_channelReferences);
    CComPtr<IXMLDOMElement> device;
    // The parent is looked up before anything is created: a failure here leaves
    // m_channelReferences empty, and the next call searches again.
    hr = FindElement(kDevice, &device);
    if (FAILED(hr)) return hr;
    hr = NewElement(L"fdt:ChannelReferences", &m_channelReferences);
    if (FAILED(hr)) return hr;
    // Inserted first, so that it stands ahead of x:BusInformation and x:ExportedVariables.
    return InsertFirst(device, m_channelReferences);
}

// Does not look for an existing reference: the same channel name given twice makes two
// fdt:ChannelReference elements.
HRESULT HartParameter::AddReference(BSTR channelName, IXMLDOMElement** reference)
{
    const HRESULT hr = FindChannelReferences();
    if (FAILED(hr)) return hr;
    return AppendElementWithAttribute(m_channelReferences, L"fdt:ChannelReference", L"idref", BstrView(channelName),
                                      reference);
}

// Below the new reference comes one fdt:ChannelInformation with two branches: fdt:BusCategories
// with a single fdt:BusCategory, and fdt:ChannelModes with a single fdt:ChannelMode.
HRESULT HartParameter::AddReferenceWithInformation(BSTR channelName, BSTR busCategory, BSTR channelMode)
{
    CComPtr<IXMLDOMElement> reference;
    HRESULT hr = AddReference(channelName, &reference);
    if (FAILED(hr)) return hr;
    CComPtr<IXMLDOMElement> information, categories, category, modes, mode;
    // After a failure the remaining steps are skipped, and hr carries that first error to the
    // return.
    hr = CreateElement(reference, L"fdt:ChannelInformation", &information);
    if (SUCCEEDED(hr)) hr = CreateElement(information, L"fdt:BusCategories", &categories);
    if (SUCCEEDED(hr)) {
        hr = AppendElementWithAttribute(categories, L"fdt:BusCategory", L"busCategory", BstrView(busCategory),
                                        &category);
    }
    if (SUCCEEDED(hr)) hr = CreateElement(information, L"fdt:ChannelModes", &modes);
    if (SUCCEEDED(hr)) {
        hr = AppendElementWithAttribute(modes, L"fdt:ChannelMode", L"channelMode", BstrView(channelMode), &mode);
    }
    return hr;
}

STDMETHODIMP HartParameter::AddChannelReference(BSTR channelName, BSTR busCategory, BSTR channelMode)
{
    return CallGuarded([&]() -> HRESULT {
        const HRESULT hr = AddReferenceWithInformation(channelName, busCategory, channelMode);
        // A failing HRESULT leaves this method only when the logging itself fails; callers cannot
        // tell from S_OK that the reference was added.
        return SUCCEEDED(hr) ? S_OK : HandleFailureAs(kFailureSource, kChannelReferenceFailure, hr);
    });
}

STDMETHODIMP HartParameter::AddChannelReference1_2(BSTR channelName)
{
    // Writes the idref alone, with no fdt:ChannelInformation below the reference.
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> reference;
        const HRESULT hr = AddReference(channelName, &reference);
        return SUCCEEDED(hr) ? S_OK : HandleFailureAs(kFailureSource, kChannelReferenceFailure, hr);
    });
}

// ---- Exported variables --------------------------------------------------------------------------

STDMETHODIMP HartParameter::AddDtmVariables(BSTR, SAFEARRAY**)
{
    // Both arguments are ignored; the result only tells whether a document object exists.
    return Document() != nullptr ? S_OK : XMLOBJ_E_OBJECTNOTSET;
}

// Works in two steps: the dataType of fdt:Variant picks a row of kExportedValueForms, and the row
// names the child element and attribute to read. For "date" that is fdt:TimeData and its time
// attribute.
HRESULT HartParameter::ReadExportedVariable(IXMLDOMNode* variable, VARIANT* value) const
{
    CComPtr<IXMLDOMNode> variant;
    HRESULT hr = variable->selectSingleNode(CComBSTR(L"fdt:Value/fdt:Variant"), &variant);
    if (FAILED(hr)) return hr;
    CComVariant dataType;
    hr = ReadAttribute(variant, L"dataType", VT_BSTR, &dataType);
    if (FAILED(hr)) return hr;
    // The view points into dataType, which must stay alive and unchanged through the loop.
    const std::wstring_view type = BstrView(dataType.bstrVal);
    for (const ExportedValueForm& form : kExportedValueForms) {
        if (form.dataType != type) continue;
        CComPtr<IXMLDOMNode> element;
        hr = variant->selectSingleNode(CComBSTR(form.element), &element);
        if (FAILED(hr)) return hr;
        // The value keeps the variant type the DOM gives it, so one result array can hold elements
        // of different types.
        return ReadTypedValue(element, form.attribute, value);
    }
    // An unlisted data type is no error. Detach moves the empty string into value, and the caller
    // then has to free it.
    return CComVariant(L"").Detach(value);
}

// Fills a one-dimensional VARIANT array in document order, with lower bound 1. Three child nodes
// give the bounds 1 to 3, and element 1 comes from get_item(0).
STDMETHODIMP HartParameter::GetExportedVariables(SAFEARRAY** exportedVariables)
{
    if (exportedVariables == nullptr) return E_POINTER;
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMNode> variables;
        HRESULT hr = SelectNode(kVariablesPath, &variables);
        // A missing variables element and, below, an empty one both succeed and leave the caller's
        // array as it was. S_OK alone therefore does not mean that a new array was delivered.
        if (FAILED(hr) || !variables) return FAILED(hr) ? hr : S_OK;
        CComPtr<IXMLDOMNodeList> children;
        hr = variables->get_childNodes(&children);
        if (FAILED(hr)) return hr;
        long count = 0;
        hr = children->get_length(&count);
        if (FAILED(hr) || count == 0) return hr;
        // The limit is 32767 - 1 = 32766 nodes. One more is refused here, before the caller's
        // array is touched.
        if (count > kMaxExportedVariables) return XMLOBJ_E_OVERFLOW;

        // Created before the old array is destroyed, so that running out of memory leaves the
        // caller's array intact.
        SAFEARRAY* values = SafeArrayCreateVector(VT_VARIANT, 1, static_cast<ULONG>(count));
        if (values == nullptr) return E_OUTOFMEMORY;
        if (*exportedVariables != nullptr) {
            hr = SafeArrayDestroy(*exportedVariables);
            if (FAILED(hr)) {
                // The old array could not be destroyed, for instance because it is locked. The
                // caller keeps it, and the new one is released.
                SafeArrayDestroy(values);
                return hr;
            }
        }
        *exportedVariables = values;
        // The caller owns the array from here on, so the failure returns in this loop must not
        // destroy it. They leave it partly filled, with VT_EMPTY in the remaining elements.
        for (LONG k = 1; k <= count; ++k) {
            CComPtr<IXMLDOMNode> variable;
            hr = children->get_item(k - 1, &variable);
            if (FAILED(hr)) return hr;
            if (!variable) return XMLOBJ_E_OBJECTNOTSET;
            CComVariant value;
            hr = ReadExportedVariable(variable, &value);
            if (FAILED(hr)) return hr;
            // SafeArrayPutElement stores a copy, so value can free its own content at the end of
            // each round.
            hr = SafeArrayPutElement(values, &k, &value);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    });
}

// Common start of the Add...Node methods: appends fdt:DtmVariable with its name and returns the
// empty fdt:Value below it for the caller to fill.
HRESULT HartParameter::NewVariable(BSTR name, IXMLDOMElement** value)
{
    CComPtr<IXMLDOMElement> variables, variable;
    HRESULT hr = FindElement(kVariables, &variables);
    if (FAILED(hr)) return hr;
    hr = AppendElementWithAttribute(variables, L"fdt:DtmVariable", L"name", BstrView(name), &variable);
    if (FAILED(hr)) return hr;
    return CreateElement(variable, L"fdt:Value", value);
}

// The datatype is written as given and not checked against kExportedValueForms, although reading
// depends on that table.
HRESULT HartParameter::NewVariant(BSTR name, BSTR datatype, IXMLDOMElement** variant)
{
    CComPtr<IXMLDOMElement> value;
    const HRESULT hr = NewVariable(name, &value);
    if (FAILED(hr)) return hr;
    return AppendElementWithAttribute(value, L"fdt:Variant", L"dataType", BstrView(datatype), variant);
}

// With the name "Range", datatype "float", form fdt:NumberData, attribute number and value "4.5",
// the result is a variable named "Range" whose fdt:Variant has the dataType "float" and holds an
// fdt:NumberData with number "4.5".
HRESULT HartParameter::AddSimpleVariant(BSTR name, BSTR datatype, std::wstring_view form, std::wstring_view attribute,
                                        BSTR value)
{
    CComPtr<IXMLDOMElement> variant, element;
    const HRESULT hr = NewVariant(name, datatype, &variant);
    if (FAILED(hr)) return hr;
    return AppendElementWithAttribute(variant, form, attribute, BstrView(value), &element);
}

// Nests form, variable and fdt:EnumeratorEntry below a new variant. One call makes one variable
// with one entry; a second call with the same name adds another variable, not another entry.
HRESULT HartParameter::AddEnumerator(BSTR name, BSTR datatype, std::wstring_view form, std::wstring_view variable,
                                     BSTR index, BSTR nameStr)
{
    CComPtr<IXMLDOMElement> variant, enumerator, holder, entry;
    HRESULT hr = NewVariant(name, datatype, &variant);
    if (SUCCEEDED(hr)) hr = CreateElement(variant, form, &enumerator);
    if (SUCCEEDED(hr)) hr = CreateElement(enumerator, variable, &holder);
    if (SUCCEEDED(hr)) {
        hr = AppendElementWithAttribute(holder, L"fdt:EnumeratorEntry", L"index", BstrView(index), &entry);
    }
    // AppendElementWithAttribute sets a single attribute, so the entry's name has to follow
    // separately.
    if (SUCCEEDED(hr)) hr = AddAttribute(entry, L"name", BstrView(nameStr));
    return hr;
}

STDMETHODIMP HartParameter::AddDtmVariableDisplayNode(BSTR Name, BSTR str)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> value, display;
        // Uses NewVariable directly: the text goes into fdt:Display under the value, with no
        // variant and no data type.
        const HRESULT hr = NewVariable(Name, &value);
        if (FAILED(hr)) return hr;
        return AppendElementWithAttribute(value, L"fdt:Display", L"string", BstrView(str), &display);
    });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantStringDataNode(BSTR Name, BSTR datatype, BSTR str)
{
    // GetExportedVariables looks in fdt:StringData for "ascii" and "packedAscii" only. A string
    // stored here as "float" would be searched for under fdt:NumberData.
    return CallGuarded([&] { return AddSimpleVariant(Name, datatype, L"fdt:StringData", L"string", str); });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantNumberDataNode(BSTR Name, BSTR datatype, BSTR number)
{
    // The number arrives as text and is passed on unparsed, so its format is up to the caller. It
    // is read back for "int", "byte" and "float".
    return CallGuarded([&] { return AddSimpleVariant(Name, datatype, L"fdt:NumberData", L"number", number); });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantTimeDataNode(BSTR Name, BSTR datatype, BSTR time)
{
    // Read back for the data types "date" and "time"; the text is not parsed here either.
    return CallGuarded([&] { return AddSimpleVariant(Name, datatype, L"fdt:TimeData", L"time", time); });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantEnumeratorVariableNode(BSTR Name, BSTR datatype, BSTR index,
                                                                        BSTR nameStr)
{
    return CallGuarded(
        [&] { return AddEnumerator(Name, datatype, L"fdt:EnumeratorVariable", L"fdt:Variable", index, nameStr); });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantBitEnumeratorVariableNode(BSTR Name, BSTR datatype, BSTR index,
                                                                           BSTR nameStr)
{
    return CallGuarded([&] {
        // Only the two outer element names differ from the plain enumerator; the entry below them
        // is an fdt:EnumeratorEntry here too.
        return AddEnumerator(Name, datatype, L"fdt:BitEnumeratorVariable", L"fdt:BitVariable", index, nameStr);
    });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantBinaryVariableNode(BSTR Name, BSTR datatype, BSTR binData)
{
    // No row of kExportedValueForms names fdt:BinaryVariable, so GetExportedVariables does not
    // return binData.
    return CallGuarded([&] { return AddSimpleVariant(Name, datatype, L"fdt:BinaryVariable", L"binData", binData); });
}

STDMETHODIMP HartParameter::AddDtmVariableVariantStructuredVariableNode(BSTR Name, BSTR datatype, BSTR binData,
                                                                        BSTR bitLength, BSTR str, BSTR reference)
{
    // The structured variable gets two children: fdt:BinaryVariable with the data, and
    // fdt:StructuredElements with a single fdt:StructuredElement that carries the bit length. The
    // display text and the variable reference are siblings below that element, so both take
    // element as their parent.
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> variant, structured, binary, elements, element, display, variableReference;
        HRESULT hr = NewVariant(Name, datatype, &variant);
        if (SUCCEEDED(hr)) hr = CreateElement(variant, L"fdt:StructuredVariable", &structured);
        if (SUCCEEDED(hr)) {
            hr = AppendElementWithAttribute(structured, L"fdt:BinaryVariable", L"binData", BstrView(binData), &binary);
        }
        if (SUCCEEDED(hr)) hr = CreateElement(structured, L"fdt:StructuredElements", &elements);
        if (SUCCEEDED(hr)) {
            hr = AppendElementWithAttribute(elements, L"fdt:StructuredElement", L"bitLength", BstrView(bitLength),
                                            &element);
        }
        if (SUCCEEDED(hr)) {
            hr = AppendElementWithAttribute(element, L"fdt:Display", L"string", BstrView(str), &display);
        }
        if (SUCCEEDED(hr)) {
            hr = AppendElementWithAttribute(element, L"fdt:DtmVariableReference", L"reference", BstrView(reference),
                                            &variableReference);
        }
        return hr;
    });
}

}  // namespace HartXml
