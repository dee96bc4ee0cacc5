#include "DtmLib/ComError.h"

#if __has_include("platform/automation/ComSupport.h")
#include "platform/automation/ComSupport.h"
#else
#include <stdexcept>
#endif

namespace DtmLib {

void ThrowComError(HRESULT hr)
{
#if __has_include("platform/automation/ComSupport.h")
    _com_issue_error(hr);
#else
    // PENDING: _com_error arrives with the automation support.
    throw std::runtime_error("COM error " + HResultName(hr));
#endif
}

}  // namespace DtmLib
