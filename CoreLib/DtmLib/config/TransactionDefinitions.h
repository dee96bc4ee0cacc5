#pragma once
// The groups of a command description (read by the HART layer from its own configuration
// file): a TransactionDefinition ("transaction") holds a TransactionRequestDefinition
// ("request") and a TransactionResponseDefinition ("reply"), each a list of parameters in the
// order of the bytes they describe. None of them has attributes of its own.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class TransactionDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TransactionDefinition)

public:
    TransactionDefinition() = default;
    ~TransactionDefinition() override = default;

    // The parameters of transaction's "request" / "reply" child; null when there is none
    // (or no transaction).
    static ConfigurationElementList* GetRequest(const ConfigurationElementDefinition* transaction);
    static ConfigurationElementList* GetReply(const ConfigurationElementDefinition* transaction);
};

class TransactionRequestDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TransactionRequestDefinition)

public:
    TransactionRequestDefinition() = default;
    ~TransactionRequestDefinition() override = default;
};

class TransactionResponseDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TransactionResponseDefinition)

public:
    TransactionResponseDefinition() = default;
    ~TransactionResponseDefinition() override = default;
};

}  // namespace DtmLib
