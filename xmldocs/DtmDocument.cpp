/*
 * Fills a DTM documentation template through MSXML. ParseText loads the text and caches the root,
 * header and body elements; the setters then overwrite attributes on them, and the Add methods
 * append groups and variables. A variable is placed by group name, so its group has to exist
 * first, from the template or from AddGroup. The four public ways to add a variable by group meet
 * in AddVariableWith, which creates the variable and then its optional unit and range. Methods
 * with an interface prefix forward to the same implementations, and a last set works on elements
 * the caller supplies.
 */
#include "xmldocs/DtmDocument.h"

namespace {

constexpr std::wstring_view kDocumentRootPath = L"fdt:FDT";
// Groups are created without a prefix, so their node name is exactly this text; FindGroup compares
// node names with it and would pass over a prefixed spelling.
constexpr std::wstring_view kGroupElement = L"DocumentVariables";
constexpr std::wstring_view kVariableElement = L"DocumentVariable";
constexpr std::wstring_view kNameAttribute = L"fdt:name";

// The child node at index of a node, as an element; null when there is no such child.
HRESULT ChildElement(IXMLDOMNode* parent, long index, IXMLDOMElement** element)
{
    *element = nullptr;
    CComPtr<IXMLDOMNodeList> children;
    HRESULT hr = parent->get_childNodes(&children);
    if (FAILED(hr)) {
        return hr;
    }
    if (!children) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMNode> child;
    // Past the end, get_item succeeds with a null node, so the FAILED test alone does not catch a
    // missing child.
    hr = children->get_item(index, &child);
    if (FAILED(hr)) {
        return hr;
    }
    if (!child) {
        return S_OK;
    }
    // Positions count nodes, not only elements: a comment ahead of the header would take index 0
    // and make this conversion fail.
    return XmlDocumentObject::AsElement(child, element);
}

}  // namespace

DtmDocument::DtmDocument() : XmlDocumentComObject(L"DtmDocument") {}

DtmDocument::~DtmDocument() = default;

// Releases the cached elements before loading, so that no exit below leaves elements of the
// earlier document in use. A root with fewer than two children still parses; the member for the
// missing child stays null.
HRESULT DtmDocument::ParseText(BSTR xmlData)
{
    m_root.Release();
    m_header.Release();
    m_body.Release();
    bool loaded = false;
    HRESULT hr = LoadText(xmlData, &loaded);
    // Two exits share this line: a real failure code, and a rejected text, for which hr is still a
    // success.
    if (FAILED(hr) || !loaded) {
        return hr;
    }
    // Has to come before SelectNode, because the path there uses the fdt prefix.
    hr = BindRootNamespace();
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> root;
    hr = SelectNode(kDocumentRootPath, &root);
    if (FAILED(hr)) {
        return hr;
    }
    // A document without this root is accepted with all three members null. The setters then do
    // nothing, while AddGroup and the variable methods report XMLOBJ_E_OBJECTNOTSET.
    if (!root) {
        return S_OK;
    }
    // Locals hold the results until the shared failure check, so the members are set together or
    // not at all.
    CComPtr<IXMLDOMElement> rootElement, header, body;
    hr = AsElement(root, &rootElement);
    if (SUCCEEDED(hr)) {
        hr = ChildElement(rootElement, 0, &header);
    }
    if (SUCCEEDED(hr)) {
        hr = ChildElement(rootElement, 1, &body);
    }
    if (FAILED(hr)) {
        return hr;
    }
    m_root = rootElement;
    m_header = header;
    m_body = body;
    return S_OK;
}

// ---- Groups and variables ----------------------------------------------------------------------

HRESULT DtmDocument::DoAddGroup(BSTR groupName)
{
    // Unlike in the setters, a missing body is an error here, since there is nothing to append the
    // group to.
    if (!m_body) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMElement> group;
    // The qualification is needed because this class's own COM method of the same name hides the
    // base-class one, which also takes the namespace.
    const HRESULT hr = XmlDocumentObject::CreateElementWithNameSpace(m_body, kGroupElement, kNamespace, &group);
    if (FAILED(hr)) {
        return hr;
    }
    // No check is made for an existing group of this name. A second call with the same name adds a
    // second group, and later variables go to that newer one.
    return XmlDocumentObject::AddAttribute(group, kNameAttribute, BstrView(groupName));
}

// Walks down from the root path again instead of using m_body. The outcomes differ: a failure code
// when the root or body is missing, success with null when no group has the name, and success with
// an element that the caller must release.
HRESULT DtmDocument::FindGroup(std::wstring_view groupName, IXMLDOMElement** group)
{
    *group = nullptr;
    CComPtr<IXMLDOMNode> root;
    HRESULT hr = SelectNode(kDocumentRootPath, &root);
    if (FAILED(hr)) {
        return hr;
    }
    if (!root) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMNodeList> rootChildren;
    hr = root->get_childNodes(&rootChildren);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> body;
    // Index 1 is the same position ParseText uses for m_body; changing only one of the two would
    // let AddGroup and the variable search work on different elements.
    hr = rootChildren->get_item(1, &body);
    if (FAILED(hr)) {
        return hr;
    }
    if (!body) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    CComPtr<IXMLDOMNodeList> children;
    hr = body->get_childNodes(&children);
    if (FAILED(hr)) {
        return hr;
    }
    long count = 0;
    hr = children->get_length(&count);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> found;
    // With the children image, group A, group B, group A, a search for A sets found at index 1 and
    // replaces it at index 3.
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        if (FAILED(hr)) {
            return hr;
        }
        CComBSTR nodeName;
        hr = child->get_nodeName(&nodeName);
        if (FAILED(hr)) {
            return hr;
        }
        // Skips children that are not groups before their name attribute is read. The comparison
        // is case-sensitive and covers the whole node name, prefix included.
        if (nodeName.view() != kGroupElement) {
            continue;
        }
        CComVariant name;
        // VT_BSTR asks for the value as a string, which is why bstrVal can be read directly below.
        hr = ReadAttribute(child, kNameAttribute, VT_BSTR, &name);
        if (FAILED(hr)) {
            return hr;
        }
        if (BstrView(name.bstrVal) == groupName) {
            found = child;  // the walk goes on: the last group of the name wins
        }
    }
    if (!found) {
        return S_OK;
    }
    return AsElement(found, group);
}

// Appends the variable to its group first and adds the attributes afterwards. The result pointer
// is set last, so a failing attribute leaves it null although the element is already in the group.
HRESULT DtmDocument::AddDocumentVariable(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status,
                                         IXMLDOMElement** variable)
{
    *variable = nullptr;
    CComPtr<IXMLDOMElement> group;
    HRESULT hr = FindGroup(BstrView(groupName), &group);
    // One return serves both cases: the failure code, or success with a null variable for an
    // unknown group. A misspelled group name therefore gives no error code.
    if (FAILED(hr) || !group) {
        return hr;
    }
    CComPtr<IXMLDOMElement> created;
    hr = XmlDocumentObject::CreateElementWithNameSpace(group, kVariableElement, kNamespace, &created);
    if (FAILED(hr)) {
        return hr;
    }
    // Name Level, value 42, description Tank level and status ok give fdt:name Level, fdt:display
    // 42, fdt:descriptor Tank level and fdt:statusFlag ok.
    const std::pair<std::wstring_view, BSTR> attributes[] = {
        {kNameAttribute, variableName},
        {L"fdt:display", value},
        {L"fdt:descriptor", description},
        {L"fdt:statusFlag", status},
    };
    for (const auto& [name, text] : attributes) {
        hr = XmlDocumentObject::AddAttribute(created, name, BstrView(text));
        if (FAILED(hr)) {
            return hr;
        }
    }
    *variable = created.Detach();
    return S_OK;
}

// Builds fdt:Unit, fdt:EnumeratorVariable, fdt:Variable and fdt:EnumeratorEntry, each inside the
// one before, with the unit's texts on the innermost. The element handed back is the inner
// fdt:Variable, neither the variable passed in nor the entry. Each step runs only while hr is a
// success, so the first failure code survives and no step works on a parent that was not created.
HRESULT DtmDocument::AddUnit(IXMLDOMElement* variableElement, BSTR unitValue, BSTR unitDescription,
                             IXMLDOMElement** variable)
{
    *variable = nullptr;
    if (variableElement == nullptr) {
        return S_OK;
    }
    CComPtr<IXMLDOMElement> unit, enumerator, unitVariable, entry;
    HRESULT hr = XmlDocumentObject::CreateElement(variableElement, L"fdt:Unit", &unit);
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::CreateElement(unit, L"fdt:EnumeratorVariable", &enumerator);
    }
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::CreateElement(enumerator, L"fdt:Variable", &unitVariable);
    }
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::CreateElement(unitVariable, L"fdt:EnumeratorEntry", &entry);
    }
    if (SUCCEEDED(hr)) {
        // One entry is made per call, so its index is fixed. The entry's attributes carry no fdt
        // prefix, unlike those of the documented variable.
        hr = XmlDocumentObject::AddAttribute(entry, L"index", L"1");
    }
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::AddAttribute(entry, L"name", BstrView(unitValue));
    }
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::AddAttribute(entry, L"descriptor", BstrView(unitDescription));
    }
    if (FAILED(hr)) {
        return hr;
    }
    *variable = unitVariable.Detach();
    return S_OK;
}

// Adds one fdt:Ranges holding one fdt:Range, lower limit before upper. Limits 0 and 100 give
// fdt:LowerRange with an fdt:NumberData whose number is 0, then fdt:UpperRange with one whose
// number is 100. The texts are written as received; neither their format nor their order is
// checked.
HRESULT DtmDocument::AddRange(IXMLDOMElement* variableElement, BSTR lowerRange, BSTR upperRange)
{
    if (variableElement == nullptr) {
        return S_OK;
    }
    CComPtr<IXMLDOMElement> ranges, range;
    HRESULT hr = XmlDocumentObject::CreateElement(variableElement, L"fdt:Ranges", &ranges);
    if (SUCCEEDED(hr)) {
        hr = XmlDocumentObject::CreateElement(ranges, L"fdt:Range", &range);
    }
    const std::pair<std::wstring_view, BSTR> limits[] = {{L"fdt:LowerRange", lowerRange},
                                                         {L"fdt:UpperRange", upperRange}};
    // There is no early exit: after a failure the SUCCEEDED tests skip the remaining work and hr
    // keeps the first error. The pointers are declared inside the loop so that each round starts
    // with empty ones.
    for (const auto& [name, number] : limits) {
        CComPtr<IXMLDOMElement> limit, data;
        if (SUCCEEDED(hr)) {
            hr = XmlDocumentObject::CreateElement(range, name, &limit);
        }
        if (SUCCEEDED(hr)) {
            hr = XmlDocumentObject::CreateElement(limit, L"fdt:NumberData", &data);
        }
        if (SUCCEEDED(hr)) {
            hr = XmlDocumentObject::AddAttribute(data, L"number", BstrView(number));
        }
    }
    return hr;
}

// The two flags, not null strings, select the optional parts, so callers pass nullptr for texts
// that their flags leave unread. The unit is added before the range, which fixes their order
// inside the variable.
HRESULT DtmDocument::AddVariableWith(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status,
                                     BSTR unitValue, BSTR unitDescription, BSTR lowerRange, BSTR upperRange,
                                     bool withUnit, bool withRange)
{
    CComPtr<IXMLDOMElement> variable;
    HRESULT hr = AddDocumentVariable(groupName, variableName, value, description, status, &variable);
    // Success with a null variable means the group was not found; the unit and range are then
    // skipped as well.
    if (FAILED(hr) || !variable) {
        return hr;
    }
    if (withUnit) {
        // Held only so that the reference is released at the end of the block. The range below
        // goes under the documented variable, not under this inner element.
        CComPtr<IXMLDOMElement> unitVariable;
        hr = AddUnit(variable, unitValue, unitDescription, &unitVariable);
        if (FAILED(hr)) {
            return hr;
        }
    }
    if (withRange) {
        hr = AddRange(variable, lowerRange, upperRange);
    }
    return hr;
}

// ---- Setters -----------------------------------------------------------------------------------------

HRESULT DtmDocument::SetPartAttribute(Part part, std::wstring_view attribute, BSTR value)
{
    // A borrowed pointer without AddRef; the member keeps the element alive during the call.
    IXMLDOMElement* element = part == Part::Root ? m_root.p : part == Part::Header ? m_header.p : m_body.p;
    if (element == nullptr) {
        return S_OK;
    }
    return WriteAttribute(element, attribute, CComVariant(BstrView(value)));
}

// Takes the first child of the body as the image, by position and without checking its name. The
// title is written before the path, so a failure on the title leaves the path unchanged.
HRESULT DtmDocument::DoSetMainGroupImage(BSTR title, BSTR path)
{
    if (!m_body) {
        return S_OK;
    }
    CComPtr<IXMLDOMNodeList> children;
    HRESULT hr = m_body->get_childNodes(&children);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> image;
    hr = children->get_item(0, &image);
    // With a null image hr can be S_FALSE, which the conditional turns into a plain S_OK.
    if (FAILED(hr) || !image) {
        return FAILED(hr) ? hr : S_OK;
    }
    hr = WriteAttribute(image, L"title", CComVariant(BstrView(title)));
    if (FAILED(hr)) {
        return hr;
    }
    return WriteAttribute(image, L"path", CComVariant(BstrView(path)));
}

// ---- IGenericDtmDocument -------------------------------------------------------------------------------

STDMETHODIMP DtmDocument::AddGroup(BSTR groupName)
{
    return CallGuarded([&] { return DoAddGroup(groupName); });
}

// Both flags are false, so the four null texts are not read.
STDMETHODIMP DtmDocument::AddVariable(BSTR groupName, BSTR variableName, BSTR value, BSTR description, BSTR status)
{
    return CallGuarded([&] {
        return AddVariableWith(groupName, variableName, value, description, status, nullptr, nullptr, nullptr, nullptr,
                               false, false);
    });
}

// Status comes last here but fifth in AddVariableWith, ahead of the limits. All these parameters
// are BSTR, so the compiler accepts a swapped pair; check the mapping whenever either signature
// changes.
STDMETHODIMP DtmDocument::AddVariableWithRange(BSTR groupName, BSTR variableName, BSTR value, BSTR description,
                                               BSTR lowerRange, BSTR upperRange, BSTR status)
{
    return CallGuarded([&] {
        return AddVariableWith(groupName, variableName, value, description, status, nullptr, nullptr, lowerRange,
                               upperRange, false, true);
    });
}

STDMETHODIMP DtmDocument::AddVariableWithUnit(BSTR groupName, BSTR variableName, BSTR value, BSTR description,
                                              BSTR unitValue, BSTR unitDescription, BSTR status)
{
    return CallGuarded([&] {
        return AddVariableWith(groupName, variableName, value, description, status, unitValue, unitDescription, nullptr,
                               nullptr, true, false);
    });
}

// Nine strings are reordered here: the last, status, moves to fifth place, and the unit and limit
// texts follow it.
STDMETHODIMP DtmDocument::AddVariableWithUnitAndRange(BSTR groupName, BSTR variableName, BSTR value, BSTR description,
                                                      BSTR unitValue, BSTR unitDescription, BSTR lowerRange,
                                                      BSTR upperRange, BSTR status)
{
    return CallGuarded([&] {
        return AddVariableWith(groupName, variableName, value, description, status, unitValue, unitDescription,
                               lowerRange, upperRange, true, true);
    });
}

STDMETHODIMP DtmDocument::SetDate(BSTR dtmDate)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"fdt:date", dtmDate); });
}

// The device's date is the plain date attribute of the header, whereas SetDate writes fdt:date on
// the root.
STDMETHODIMP DtmDocument::SetDeviceDate(BSTR deviceDate)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Header, L"date", deviceDate); });
}

STDMETHODIMP DtmDocument::SetDeviceDescriptor(BSTR deviceDescriptor)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Header, L"descriptor", deviceDescriptor); });
}

STDMETHODIMP DtmDocument::SetDeviceName(BSTR deviceName)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Header, L"name", deviceName); });
}

STDMETHODIMP DtmDocument::SetDeviceTypeId(BSTR deviceTypeId)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"fdt:deviceTypeId", deviceTypeId); });
}

// This attribute has the dtmi prefix, not the fdt of the other root identifiers, and has to match
// the spelling in the template because setters write existing attributes.
STDMETHODIMP DtmDocument::SetDeviceTypeInformation(BSTR deviceTypeInfo)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"dtmi:deviceTypeInformation", deviceTypeInfo); });
}

STDMETHODIMP DtmDocument::SetMainGroupImage(BSTR title, BSTR path)
{
    return CallGuarded([&] { return DoSetMainGroupImage(title, path); });
}

// The title sits on the body itself, so FindGroup, which looks at the body's children, does not
// take it for a group name.
STDMETHODIMP DtmDocument::SetMainGroupTitle(BSTR sectionTitle)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Body, kNameAttribute, sectionTitle); });
}

STDMETHODIMP DtmDocument::SetManufacturerId(BSTR id)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"fdt:manufacturerId", id); });
}

STDMETHODIMP DtmDocument::SetClassificationId(BSTR id)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"fdt:classificationId", id); });
}

// The one root attribute that is written without a prefix.
STDMETHODIMP DtmDocument::SetTitle(BSTR title)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Root, L"title", title); });
}

STDMETHODIMP DtmDocument::SetVendorName(BSTR vendorName)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Header, L"vendor", vendorName); });
}

STDMETHODIMP DtmDocument::SetVersion(BSTR version)
{
    return CallGuarded([&] { return SetPartAttribute(Part::Header, L"version", version); });
}

// ---- _DtmDocument ------------------------------------------------------------------------------------------

STDMETHODIMP DtmDocument::IGenericDtmDocument_AddGroup(BSTR groupName) { return AddGroup(groupName); }

// The prefixed group and variable methods only forward. CallGuarded is applied in the method they
// call, so a change made there reaches both interfaces.
STDMETHODIMP DtmDocument::IGenericDtmDocument_AddVariable(BSTR groupName, BSTR variableName, BSTR value,
                                                          BSTR description, BSTR status)
{
    return AddVariable(groupName, variableName, value, description, status);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_AddVariableWithRange(BSTR groupName, BSTR variableName, BSTR value,
                                                                   BSTR description, BSTR lowerRange, BSTR upperRange,
                                                                   BSTR status)
{
    return AddVariableWithRange(groupName, variableName, value, description, lowerRange, upperRange, status);
}

// Seven strings select the group-based overload; the element-based one of the same name takes four
// parameters.
STDMETHODIMP DtmDocument::IGenericDtmDocument_AddVariableWithUnit(BSTR groupName, BSTR variableName, BSTR value,
                                                                  BSTR description, BSTR unitValue,
                                                                  BSTR unitDescription, BSTR status)
{
    return AddVariableWithUnit(groupName, variableName, value, description, unitValue, unitDescription, status);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_AddVariableWithUnitAndRange(BSTR groupName, BSTR variableName, BSTR value,
                                                                          BSTR description, BSTR unitValue,
                                                                          BSTR unitDescription, BSTR lowerRange,
                                                                          BSTR upperRange, BSTR status)
{
    return AddVariableWithUnitAndRange(groupName, variableName, value, description, unitValue, unitDescription,
                                       lowerRange, upperRange, status);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDate(BSTR dtmDate) { return SetDate(dtmDate); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDeviceDate(BSTR deviceDate) { return SetDeviceDate(deviceDate); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDeviceDescriptor(BSTR deviceDescriptor)
{
    return SetDeviceDescriptor(deviceDescriptor);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDeviceName(BSTR deviceName) { return SetDeviceName(deviceName); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDeviceTypeId(BSTR deviceTypeId)
{
    return SetDeviceTypeId(deviceTypeId);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetDeviceTypeInformation(BSTR deviceTypeInfo)
{
    return SetDeviceTypeInformation(deviceTypeInfo);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetMainGroupImage(BSTR title, BSTR path)
{
    return SetMainGroupImage(title, path);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetMainGroupTitle(BSTR sectionTitle)
{
    return SetMainGroupTitle(sectionTitle);
}

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetManufacturerId(BSTR id) { return SetManufacturerId(id); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetClassificationId(BSTR id) { return SetClassificationId(id); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetTitle(BSTR title) { return SetTitle(title); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetVendorName(BSTR vendorName) { return SetVendorName(vendorName); }

STDMETHODIMP DtmDocument::IGenericDtmDocument_SetVersion(BSTR version) { return SetVersion(version); }

STDMETHODIMP DtmDocument::IXmlBuilder_Build(BSTR* xml) { return Build(xml); }

STDMETHODIMP DtmDocument::IXmlObject_Init(IGenericDtm* dtmLog, IDispatch* schemaCollection)
{
    return Init(dtmLog, schemaCollection);
}

STDMETHODIMP DtmDocument::IXmlParser_Parse(BSTR xmlData) { return Parse(xmlData); }

// The caller chooses the element name but not the namespace, which is the one used for groups and
// variables.
STDMETHODIMP DtmDocument::CreateElementWithNameSpace(IXMLDOMElement* parentElement, BSTR elementName,
                                                     IXMLDOMElement** element)
{
    return CallGuarded([&]() -> HRESULT {
        if (element == nullptr) {
            return E_POINTER;
        }
        return XmlDocumentObject::CreateElementWithNameSpace(parentElement, BstrView(elementName), kNamespace, element);
    });
}

STDMETHODIMP DtmDocument::CreateElement(IXMLDOMElement* parentElement, BSTR elementName, IXMLDOMElement** element)
{
    return CallGuarded([&]() -> HRESULT {
        if (element == nullptr) {
            return E_POINTER;
        }
        return XmlDocumentObject::CreateElement(parentElement, BstrView(elementName), element);
    });
}

// Only the address of the element pointer is tested here; the pointer it holds is passed on as it
// stands.
STDMETHODIMP DtmDocument::AddAttribute(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value)
{
    return CallGuarded([&]() -> HRESULT {
        if (nodeElement == nullptr) {
            return E_POINTER;
        }
        return XmlDocumentObject::AddAttribute(*nodeElement, BstrView(attrbuteName), BstrView(value));
    });
}

// Works on a variable the caller already holds, so no group is searched. A null element inside
// variableElement gives success with a null result.
STDMETHODIMP DtmDocument::AddVariableWithUnit(IXMLDOMElement** variableElement, BSTR unitValue, BSTR unitDescription,
                                              IXMLDOMElement** variable)
{
    return CallGuarded([&]() -> HRESULT {
        if (variableElement == nullptr || variable == nullptr) {
            return E_POINTER;
        }
        return AddUnit(*variableElement, unitValue, unitDescription, variable);
    });
}

// Hands back the element it was given, not a newly created one, unlike the unit overload above.
STDMETHODIMP DtmDocument::AddVariableWithRange(IXMLDOMElement** variableElement, BSTR lowerRange, BSTR upperRange,
                                               IXMLDOMElement** variable)
{
    return CallGuarded([&]() -> HRESULT {
        if (variableElement == nullptr || variable == nullptr) {
            return E_POINTER;
        }
        *variable = nullptr;
        const HRESULT hr = AddRange(*variableElement, lowerRange, upperRange);
        if (FAILED(hr)) {
            return hr;
        }
        *variable = *variableElement;
        // The caller gets a second pointer to the same element and releases it separately, so it
        // needs its own reference. A null element comes back as null with success.
        if (*variable != nullptr) {
            (*variable)->AddRef();
        }
        return S_OK;
    });
}
