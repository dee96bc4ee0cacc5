#pragma once
// The entries of a data item's grouping children, and the screen's subscription items:
// - ValidatorElementDefinition ("validator" of "validators"): its name selects the
//   "validatorModule" that checks a new value; the module's function reads further
//   attributes of the element itself ("min", "max", ...);
// - PostEditActionElementDefinition, PostReadActionElementDefinition,
//   PostWriteActionElementDefinition, PreWriteActionElementDefinition: their names name a
//   "module" element whose function runs, when the "includeIf" feature allows it;
// - RefreshItemDefinition ("refreshItem" of "refreshRelation"): names an item refreshed after
//   the owning item is written;
// - SubscriptionItemDefinition ("subscriptionItem" of a screen's "subscriptionItems").

#include "DtmLib/config/ConditionalElementDefinition.h"

namespace DtmLib {

class ValidatorElementDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(ValidatorElementDefinition)

public:
    ValidatorElementDefinition() = default;
    ~ValidatorElementDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetErrorString() const { return m_errorString; }

private:
    std::wstring m_errorString;
};

class PostEditActionElementDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(PostEditActionElementDefinition)

public:
    PostEditActionElementDefinition() = default;
    ~PostEditActionElementDefinition() override = default;
};

class PostReadActionElementDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(PostReadActionElementDefinition)

public:
    PostReadActionElementDefinition() = default;
    ~PostReadActionElementDefinition() override = default;
};

class PostWriteActionElementDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(PostWriteActionElementDefinition)

public:
    PostWriteActionElementDefinition() = default;
    ~PostWriteActionElementDefinition() override = default;
};

class PreWriteActionElementDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(PreWriteActionElementDefinition)

public:
    PreWriteActionElementDefinition() = default;
    ~PreWriteActionElementDefinition() override = default;
};

class RefreshItemDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(RefreshItemDefinition)

public:
    RefreshItemDefinition() = default;
    ~RefreshItemDefinition() override = default;
};

class SubscriptionItemDefinition : public ConditionalElementDefinition {
    DECLARE_DYNCREATE(SubscriptionItemDefinition)

public:
    SubscriptionItemDefinition() = default;
    ~SubscriptionItemDefinition() override = default;
};

}  // namespace DtmLib
