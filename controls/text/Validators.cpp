/*
 * Judges a value against the rule elements under a "validators" node. The COM Validate methods
 * unpack their by-reference arguments and give ValidatorBase::Run the node, a rule name and a
 * check function; Run walks the children and stops at the first rule that fails. The checks read
 * bounds or allowed texts from the attribute map and report through a flag, which Run turns into
 * the VARIANT_BOOL. Run also keeps the error text that ErrorString later copies out, so that text
 * carries over from call to call.
 */
#include "controls/text/Validators.h"

#include "controls/chart/DefinitionReaders.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/VariantConvert.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <cwctype>

namespace wren::controls {
namespace {

// No length is below it, so as a minimum it excludes nothing; as a maximum it excludes even an
// empty text, whose length is 0.
constexpr double kUnsetBound = -1;

[[nodiscard]] HRESULT NodeName(IXMLDOMNode* node, std::wstring* name)
{
    CComBSTR text;
    const HRESULT hr = node->get_nodeName(&text);
    if (FAILED(hr)) return hr;
    *name = text.str();
    return S_OK;
}

// The value as a text, as DataTypeController::MatchType gives it without a type name.
[[nodiscard]] HRESULT TextOf(const VARIANT& value, std::wstring* text) { return rt::CStr(value, text); }

// A bound as the configuration writes it ("." for the decimals).
[[nodiscard]] bool ReadBound(const std::wstring& text, double* number)
{
    // The invariant locale reads "1.5" as one and a half even where the user writes "1,5"; an
    // empty text does not convert.
    return SUCCEEDED(VarR8FromStr(text.c_str(), LOCALE_INVARIANT, 0, number));
}

// The text of a required attribute (a missing one fails as an unset object would), or of an optional
// one (empty when missing).
[[nodiscard]] HRESULT Attribute(IXMLDOMNamedNodeMap* rule, const wchar_t* name, bool required, std::wstring* text)
{
    bool present = false;
    const HRESULT hr = AttributeText(rule, name, text, &present);
    if (FAILED(hr)) return hr;
    // Presence decides, not emptiness: max="" gets past this line with an empty text, which the
    // callers then turn into -1.
    if (!present && required) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    return S_OK;
}

// A bound's number: -1 for an empty text, a type mismatch for a text that is no number.
[[nodiscard]] HRESULT NumericBound(const std::wstring& text, double* bound)
{
    *bound = kUnsetBound;
    if (text.empty()) return S_OK;
    return ReadBound(text, bound) ? S_OK : DISP_E_TYPEMISMATCH;
}

}  // namespace

// Each validator calls this from FinalConstruct, so a failure here fails the object's creation,
// and Validate may use m_controller without a null check.
HRESULT ValidatorBase::MakeController()
{
    auto controller = MakeComObject<DataTypeController>();
    if (!controller) return E_OUTOFMEMORY;
    m_controller = static_cast<_DataTypeController*>(controller.p);
    return S_OK;
}

HRESULT ValidatorBase::ErrorStringOut(BSTR* text) const
{
    if (text == nullptr) return E_POINTER;
    *text = SysAllocStringLen(m_errorText.data(), static_cast<UINT>(m_errorText.size()));
    // An empty text still gives a non-null, zero-length string, so null means that memory ran out.
    // The caller frees the copy.
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT ValidatorBase::Run(IXMLDOMNode* node, const wchar_t* ruleName, RuleCheck check, const VARIANT& value,
                           VARIANT_BOOL* valid)
{
    if (valid == nullptr) return E_POINTER;
    *valid = VARIANT_TRUE;
    if (node == nullptr) return S_OK;
    std::wstring name;
    HRESULT hr = NodeName(node, &name);
    if (FAILED(hr)) return hr;
    if (name != L"validators") return S_OK;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(hr = node->get_childNodes(&children))) return hr;
    long count = 0;
    // With a null list, hr still holds the success of get_childNodes and the value is accepted; a
    // failing get_length returns its own error.
    if (!children || FAILED(hr = children->get_length(&count))) return hr;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        if (FAILED(hr = children->get_item(i, &child))) return hr;
        if (!child) continue;
        if (FAILED(hr = NodeName(child, &name))) return hr;
        if (name != ruleName) continue;
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        if (FAILED(hr = AttributesOf(child, &attributes))) return hr;
        std::wstring errorText;
        bool present = false;
        if (FAILED(hr = AttributeText(attributes, L"errorString", &errorText, &present))) return hr;
        // Set before the verdict, so a rule that passes leaves its text behind too; a rule without
        // the attribute keeps what was there.
        if (present) m_errorText = errorText;
        // Starts true because a check may return without judging, as CheckDiscreteRule does for a
        // rule without MATCH attributes.
        bool passes = true;
        if (FAILED(hr = check(attributes, value, &passes))) return hr;
        if (!passes) {
            *valid = VARIANT_FALSE;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CheckDiscreteRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes)
{
    std::wstring text;
    HRESULT hr = TextOf(value, &text);
    if (FAILED(hr)) return hr;
    long count = 0;
    if (FAILED(hr = rule->get_length(&count))) return hr;
    bool judged = false;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        if (FAILED(hr = rule->get_item(i, &attribute))) return hr;
        if (!attribute) continue;
        std::wstring name;
        if (FAILED(hr = NodeName(attribute, &name))) return hr;
        if (name.size() < 5) continue;
        std::wstring prefix = name.substr(0, 5);
        // Only the attribute's name is folded: match1="On" counts as a MATCH attribute, yet
        // accepts "On" and not "on".
        for (wchar_t& c : prefix) c = static_cast<wchar_t>(std::towupper(c));
        if (prefix != L"MATCH") continue;
        CComBSTR allowed;
        if (FAILED(hr = attribute->get_text(&allowed))) return hr;
        // Tells a rule whose MATCH attributes all differ from the value, which fails it, from a
        // rule that has none, which leaves *passes alone.
        judged = true;
        if (text == allowed.str()) {
            *passes = true;
            return S_OK;
        }
    }
    if (judged) *passes = false;
    return S_OK;
}

HRESULT CheckLengthRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes)
{
    std::wstring minText;
    std::wstring maxText;
    HRESULT hr = Attribute(rule, L"min", false, &minText);
    if (SUCCEEDED(hr)) hr = Attribute(rule, L"max", true, &maxText);
    if (FAILED(hr)) return hr;
    double min = kUnsetBound;
    double max = kUnsetBound;
    if (FAILED(hr = NumericBound(minText, &min)) || FAILED(hr = NumericBound(maxText, &max))) return hr;
    std::wstring text;
    if (FAILED(hr = TextOf(value, &text))) return hr;
    // Counts UTF-16 units. With min="2" and max="8", "Wren" gives 4 and passes.
    const auto length = static_cast<double>(text.size());
    *passes = min <= length && length <= max;
    return S_OK;
}

HRESULT CheckRangeRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes)
{
    std::wstring minText;
    std::wstring maxText;
    HRESULT hr = Attribute(rule, L"min", true, &minText);
    if (SUCCEEDED(hr)) hr = Attribute(rule, L"max", true, &maxText);
    if (FAILED(hr)) return hr;
    // Replaced as text, so that an empty bound takes part in both the number and the text
    // comparison below.
    if (minText.empty()) minText = L"-1";
    if (maxText.empty()) maxText = L"-1";
    std::wstring text;
    if (FAILED(hr = TextOf(value, &text))) return hr;

    // The value as a number: as it comes, or its text in the user's locale.
    double number = 0;
    bool isNumber = false;
    if (value.vt != VT_BSTR && value.vt != (VT_BSTR | VT_BYREF)) {
        // VT_EMPTY and VT_BOOL are held back from the conversion, so under number bounds such
        // values fail the rule instead of counting as numbers.
        isNumber = value.vt != VT_EMPTY && value.vt != VT_BOOL && SUCCEEDED(rt::CDbl(value, &number));
    } else {
        isNumber = SUCCEEDED(VarR8FromStr(text.c_str(), LOCALE_USER_DEFAULT, 0, &number));
    }
    // One bound that is no number is enough to compare texts: between "A" and "F", "C" passes but
    // "c" does not, as small letters have higher codes.
    double min = 0;
    double max = 0;
    // Number bounds take only numbers: "05abc" sorts between "0" and "100" as text but is none.
    if (ReadBound(minText, &min) && ReadBound(maxText, &max)) {
        *passes = isNumber && min <= number && number <= max;
    } else {
        *passes = minText <= text && text <= maxText;
    }
    return S_OK;
}

}  // namespace wren::controls

using wren::controls::CheckDiscreteRule;
using wren::controls::CheckLengthRule;
using wren::controls::CheckRangeRule;

STDMETHODIMP DiscreteValidator::Validate(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value,
                                         VARIANT_BOOL* valid)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = m_controller->put_DataType(CComVariant(dataType != nullptr ? *dataType : nullptr));
    if (FAILED(hr)) return hr;
    return Run(validatorNode != nullptr ? *validatorNode : nullptr, L"discreteValidation", &CheckDiscreteRule, *value,
               valid);
}

// The dispatch map hands its arguments over by value; the addresses of these parameters stand in
// for the by-reference ones while the call lasts.
HRESULT DiscreteValidator::ValidateLate(IXMLDOMNode* validatorNode, BSTR dataType, VARIANT value, VARIANT_BOOL* valid)
{
    return Validate(&validatorNode, &dataType, &value, valid);
}

STDMETHODIMP RangeValidator::Validate(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value, VARIANT_BOOL* valid)
{
    if (value == nullptr) return E_POINTER;
    const HRESULT hr = m_controller->put_DataType(CComVariant(dataType != nullptr ? *dataType : nullptr));
    if (FAILED(hr)) return hr;
    return Run(validatorNode != nullptr ? *validatorNode : nullptr, L"rangeValidation", &CheckRangeRule, *value, valid);
}

HRESULT RangeValidator::ValidateLate(IXMLDOMNode* validatorNode, BSTR dataType, VARIANT value, VARIANT_BOOL* valid)
{
    return Validate(&validatorNode, &dataType, &value, valid);
}

STDMETHODIMP LengthValidator::Validate(IXMLDOMNode** validatorNode, VARIANT* value, VARIANT_BOOL* valid)
{
    if (value == nullptr) return E_POINTER;
    return Run(validatorNode != nullptr ? *validatorNode : nullptr, L"lengthValidation", &CheckLengthRule, *value,
               valid);
}

HRESULT LengthValidator::ValidateLate(IXMLDOMNode* validatorNode, VARIANT value, VARIANT_BOOL* valid)
{
    return Validate(&validatorNode, &value, valid);
}
