#pragma once
// The library's validators: DiscreteValidator, LengthValidator and RangeValidator check a value
// against the rules of a "validators" element (a data item's validators in the configuration).
//
// Validate, common to the three:
// - A missing node, one not named "validators" or one without children accepts, and leaves the
//   kept error text as it was.
// - Otherwise every child element named after the validator's rule ("discreteValidation",
//   "lengthValidation", "rangeValidation") is a rule the value must pass, in document order; other
//   children are passed over. A rule's "errorString", when present, becomes the kept error text
//   before the rule is checked; the first rule the value fails ends the visit, so ErrorString tells
//   that rule's text.
// - A failure (a required attribute missing: kErrObjectVariableNotSet; a conversion that fails; a
//   bound that is no number: DISP_E_TYPEMISMATCH) is the call's result; the kept text stays.
//   Nothing is logged.
//
// The rules:
// - discrete: passes when the value's text equals (exactly) the text of any attribute whose name
//   begins with "MATCH" (without regard to case); a rule without such attributes passes.
// - length: "min" (optional) and "max" (required) bound the number of characters of the value's
//   text; an empty bound stays -1, so an empty "max" fails every value.
// - range: "min" and "max" (both required; empty stays -1) bound the value: as numbers when the
//   value and both bounds read as numbers (the value in the user's locale, the bounds as the
//   configuration writes them, with "."), as texts (code by code) otherwise.
//
// Each validator holds its own DataTypeController, which takes the DataType argument; the checks
// do not depend on it. User-interface thread only.

#include "controls/text/DataTypeController.h"
#include "platform/xml/XmlDom.h"

#include <string>

namespace wren::controls {

// The frame of Validate shared by the three validators (above).
class ValidatorBase {
public:
    const std::wstring& ErrorText() const { return m_errorText; }

protected:
    // The rule's verdict; S_FALSE with *passes untouched: the rule does not judge.
    using RuleCheck = HRESULT (*)(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes);
    [[nodiscard]] HRESULT Run(IXMLDOMNode* node, const wchar_t* ruleName, RuleCheck check, const VARIANT& value,
                              VARIANT_BOOL* valid);
    [[nodiscard]] HRESULT MakeController();
    HRESULT ErrorStringOut(BSTR* text) const;

    CComPtr<_DataTypeController> m_controller;

private:
    std::wstring m_errorText;
};

[[nodiscard]] HRESULT CheckDiscreteRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes);
[[nodiscard]] HRESULT CheckLengthRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes);
[[nodiscard]] HRESULT CheckRangeRule(IXMLDOMNamedNodeMap* rule, const VARIANT& value, bool* passes);

}  // namespace wren::controls

class DiscreteValidator : public CComObjectRootEx<CComSingleThreadModel>,
                          public IDispatchImpl<_DiscreteValidator>,
                          public CComCoClass<DiscreteValidator, &CLSID_DiscreteValidator>,
                          public wren::controls::ValidatorBase {
public:
    BEGIN_COM_MAP(DiscreteValidator)
        COM_INTERFACE_ENTRY(_DiscreteValidator)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(DiscreteValidator)
        DISP_METHOD(L"Validate", DISPID_Validator_Validate, &DiscreteValidator::ValidateLate, VT_BOOL, VT_UNKNOWN,
                    VT_BSTR, VT_VARIANT)
        DISP_METHOD(L"ErrorString", DISPID_Validator_ErrorString, &DiscreteValidator::ErrorString, VT_BSTR)
    END_DISPATCH_MAP()

    HRESULT FinalConstruct() { return MakeController(); }

    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value, VARIANT_BOOL* valid) override;
    STDMETHOD(ErrorString)(BSTR* text) override { return ErrorStringOut(text); }

protected:
    DiscreteValidator() = default;
    ~DiscreteValidator() = default;

private:
    HRESULT ValidateLate(IXMLDOMNode* validatorNode, BSTR dataType, VARIANT value, VARIANT_BOOL* valid);
};

class RangeValidator : public CComObjectRootEx<CComSingleThreadModel>,
                       public IDispatchImpl<_RangeValidator>,
                       public CComCoClass<RangeValidator, &CLSID_RangeValidator>,
                       public wren::controls::ValidatorBase {
public:
    BEGIN_COM_MAP(RangeValidator)
        COM_INTERFACE_ENTRY(_RangeValidator)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(RangeValidator)
        DISP_METHOD(L"Validate", DISPID_Validator_Validate, &RangeValidator::ValidateLate, VT_BOOL, VT_UNKNOWN, VT_BSTR,
                    VT_VARIANT)
        DISP_METHOD(L"ErrorString", DISPID_Validator_ErrorString, &RangeValidator::ErrorString, VT_BSTR)
    END_DISPATCH_MAP()

    HRESULT FinalConstruct() { return MakeController(); }

    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, BSTR* dataType, VARIANT* value, VARIANT_BOOL* valid) override;
    STDMETHOD(ErrorString)(BSTR* text) override { return ErrorStringOut(text); }

protected:
    RangeValidator() = default;
    ~RangeValidator() = default;

private:
    HRESULT ValidateLate(IXMLDOMNode* validatorNode, BSTR dataType, VARIANT value, VARIANT_BOOL* valid);
};

class LengthValidator : public CComObjectRootEx<CComSingleThreadModel>,
                        public IDispatchImpl<_LengthValidator>,
                        public CComCoClass<LengthValidator, &CLSID_LengthValidator>,
                        public wren::controls::ValidatorBase {
public:
    BEGIN_COM_MAP(LengthValidator)
        COM_INTERFACE_ENTRY(_LengthValidator)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(LengthValidator)
        DISP_METHOD(L"Validate", DISPID_Validator_Validate, &LengthValidator::ValidateLate, VT_BOOL, VT_UNKNOWN,
                    VT_VARIANT)
        DISP_METHOD(L"ErrorString", DISPID_Validator_ErrorString, &LengthValidator::ErrorString, VT_BSTR)
    END_DISPATCH_MAP()

    HRESULT FinalConstruct() { return MakeController(); }

    STDMETHOD(Validate)(IXMLDOMNode** validatorNode, VARIANT* value, VARIANT_BOOL* valid) override;
    STDMETHOD(ErrorString)(BSTR* text) override { return ErrorStringOut(text); }

protected:
    LengthValidator() = default;
    ~LengthValidator() = default;

private:
    HRESULT ValidateLate(IXMLDOMNode* validatorNode, VARIANT value, VARIANT_BOOL* valid);
};
