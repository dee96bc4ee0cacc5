/*
 * Rethrows the exception being handled to sort it by type, from the most specific handler to the
 * catch-all.
 */
#include "DtmLib/bo/ComBoundary.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"

#include <exception>
#include <new>
#include <string>

namespace DtmLib {

HRESULT HResultFromCurrentException(const char* scope) noexcept
{
    try {
        try {
            // Needs an exception in flight: without one, a bare throw ends the process.
            throw;
        } catch (const _com_error& error) {
            DTM_LOG_ERROR(std::string(scope) + " failed with a COM error hr = " + std::to_string(error.Error()));
            return error.Error();
        } catch (const std::bad_alloc&) {
            DTM_LOG_ERROR(std::string(scope) + " ran out of memory");
            return E_OUTOFMEMORY;
        } catch (const std::exception& error) {
            DTM_LOG_ERROR(std::string(scope) + " failed with an exception: " + error.what());
            return E_FAIL;
        } catch (...) {
            DTM_LOG_ERROR(std::string(scope) + " failed with an unknown exception");
            return E_UNEXPECTED;
        }
    } catch (...) {
        // Building the log text can itself throw, for instance after bad_alloc; this catch keeps
        // that inside the noexcept function.
        return E_UNEXPECTED;  // logging itself failed
    }
}

}  // namespace DtmLib
