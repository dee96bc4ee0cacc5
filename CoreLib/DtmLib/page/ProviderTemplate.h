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
// function. A page with its own template takes it from its own module when set, else from the
// process's resource handle when that holds it, else from the provider's library. A record
// without a template leaves a page without one as it is.
void UseProviderTemplate(DtmPropertyPage& page, const RuntimeClassRecord& record, RuntimeClassProvider provider);

}  // namespace DtmLib
