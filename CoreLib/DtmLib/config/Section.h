#pragma once
// Section: an element that only groups others (every "...Section" element and plural lists
// such as "validators"). It carries the common attributes and its children, nothing more.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class Section : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(Section)

public:
    Section() = default;
    ~Section() override = default;
};

}  // namespace DtmLib
