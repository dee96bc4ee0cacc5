#pragma once
// The page template that a runtime-class provider names for a screen type, shown from the
// provider's own library. Used by the property sheet and the method wizard for the pages they make.
//
// User-interface thread only.

#include "DtmLib/util/util.h"

namespace DtmLib {

class DtmPropertyPage;

// A page of a class without a template of its own (the plain DtmPropertyPage or DtmMethodPage)
// shows the template that the provider's record names, from the library that holds the provider
// function. A page that has its own template, or a record without one, is left as it is.
void UseProviderTemplate(DtmPropertyPage& page, const RuntimeClassRecord& record, RuntimeClassProvider provider);

}  // namespace DtmLib
