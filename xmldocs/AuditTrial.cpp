/*
 * Builds audit trail events in the loaded XML document. ParseText runs the common parse and then
 * strips the sample event, so later calls add their events to a tree without it. The two public
 * event methods each run a private Add method, which gets a new event element under the root from
 * AddEvent and hangs the details on it. An HRESULT travels from step to step, and the first
 * failure skips the rest. HandleFailure then decides what the caller gets back.
 */
#include "xmldocs/AuditTrial.h"

namespace {

constexpr std::wstring_view kRootPath = L"fdt:FDT";
constexpr std::wstring_view kTemplateEventPath = L"fdt:FDT/fdt:AuditTrailEvent";
constexpr std::wstring_view kDisplay = L"fdt:display";
constexpr std::wstring_view kVariableLabel = L"VariableEvent::";
constexpr std::wstring_view kFunctionLabel = L"FunctionEvent::";

}  // namespace

AuditTrial::AuditTrial() : XmlDocumentComObject(L"AuditTrial") {}

AuditTrial::~AuditTrial() = default;

HRESULT AuditTrial::ParseText(BSTR xmlData)
{
    const HRESULT hr = ParseCommonForm(xmlData);
    if (FAILED(hr)) {
        return hr;
    }
    // Runs only after a successful parse, because it searches the loaded tree. It returns nothing,
    // so a sample that cannot be removed does not fail the parse.
    RemoveTemplateEvent();
    return S_OK;
}

void AuditTrial::RemoveTemplateEvent()
{
    // A template without a sample event is fine: nothing to remove.
    CComPtr<IXMLDOMNode> sample;
    // The lookup can succeed and still leave the pointer null, so both are tested before the node
    // is used.
    if (FAILED(SelectNode(kTemplateEventPath, &sample)) || !sample) {
        return;
    }
    CComPtr<IXMLDOMNode> parent;
    if (FAILED(sample->get_parentNode(&parent)) || !parent) {
        return;
    }
    CComPtr<IXMLDOMNode> removed;
    (void)parent->removeChild(sample, &removed);
}

STDMETHODIMP AuditTrial::VariableEvent(BSTR name, BSTR oldvalue, BSTR newvalue)
{
    return CallGuarded([&] {
        const HRESULT hr = AddVariableEvent(name, oldvalue, newvalue);
        return FAILED(hr) ? HandleFailure(kVariableLabel, kVariableLabel, hr) : S_OK;
    });
}

STDMETHODIMP AuditTrial::FunctionEvent(BSTR name)
{
    return CallGuarded([&] {
        const HRESULT hr = AddFunctionEvent(name);
        return FAILED(hr) ? HandleFailure(kFunctionLabel, kFunctionLabel, hr) : S_OK;
    });
}

HRESULT AuditTrial::AddEvent(std::wstring_view missingRootText, IXMLDOMElement** event)
{
    *event = nullptr;
    CComPtr<IXMLDOMNode> root;
    HRESULT hr = SelectNode(kRootPath, &root);
    if (FAILED(hr)) {
        return hr;
    }
    // A missing root is logged here with the caller's text. If logging fails, its code replaces
    // XMLOBJ_E_OBJECTNOTSET.
    if (!root) {
        hr = LogError(missingRootText);
        if (FAILED(hr)) {
            return hr;
        }
        return XMLOBJ_E_OBJECTNOTSET;
    }
    return CreateElementWithNameSpace(root, L"AuditTrailEvent", kNamespace, event);
}

// For "Gain", "1", "2" the event holds an AuditTrailVariableEvent with fdt:name "Gain", and under
// it ChangedFrom and ChangedTo, whose inner AuditTrailVariable elements show "1" and "2".
HRESULT AuditTrial::AddVariableEvent(BSTR name, BSTR oldvalue, BSTR newvalue)
{
    CComPtr<IXMLDOMElement> event, variableEvent;
    HRESULT hr = AddEvent(L"VariableEvent fdt:FDT is null", &event);
    if (SUCCEEDED(hr)) {
        hr = CreateElementWithNameSpace(event, L"AuditTrailVariableEvent", kNamespace, &variableEvent);
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(variableEvent, L"fdt:name", BstrView(name));
    }
    if (SUCCEEDED(hr)) {
        hr = AddAuditTrailValue(variableEvent, L"ChangedFrom", oldvalue);
    }
    if (SUCCEEDED(hr)) {
        hr = AddAuditTrailValue(variableEvent, L"ChangedTo", newvalue);
    }
    return hr;
}

HRESULT AuditTrial::AddFunctionEvent(BSTR name)
{
    CComPtr<IXMLDOMElement> event, functionEvent;
    HRESULT hr = AddEvent(L"FunctionEvent::nodeFDT is NULL", &event);
    if (SUCCEEDED(hr)) {
        hr = CreateElementWithNameSpace(event, L"AuditTrailFunctionEvent", kNamespace, &functionEvent);
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(functionEvent, kDisplay, BstrView(name));
    }
    return hr;
}

// The value goes on a nested AuditTrailVariable, not on the element called elementName.
HRESULT AuditTrial::AddAuditTrailValue(IXMLDOMElement* parent, std::wstring_view elementName, BSTR value)
{
    CComPtr<IXMLDOMElement> change, variable;
    HRESULT hr = CreateElementWithNameSpace(parent, elementName, kNamespace, &change);
    if (SUCCEEDED(hr)) {
        hr = CreateElementWithNameSpace(change, L"AuditTrailVariable", kNamespace, &variable);
    }
    if (SUCCEEDED(hr)) {
        hr = AddAttribute(variable, kDisplay, BstrView(value));
    }
    return hr;
}
