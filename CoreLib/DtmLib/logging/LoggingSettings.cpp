// Logging switched on by the business object's settings, for user-interface objects.
#include "DtmLib/logging/Logging.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/GenericDtm.h"

#include <log4cxx/logger.h>

#include <optional>

namespace DtmLib {

namespace {

// The application data of key, when the call succeeds and reports it found.
std::optional<CComVariant> ApplicationData(IGenericDtm* dtm, const wchar_t* key)
{
    CComBSTR name(key);
    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    // A successful call is not enough: the object must also report the key as found, so callers
    // can tell a missing key from one holding an empty value.
    if (FAILED(dtm->GetApplicationData(name, &value, &found)) || found != VARIANT_TRUE) {
        return std::nullopt;
    }
    return value;
}

std::wstring TextOf(const std::optional<CComVariant>& value)
{
    // A missing value, another type or a null string all become empty text, which ConfigureLogging
    // takes as an unknown path.
    if (!value || value->vt != VT_BSTR || value->bstrVal == nullptr) {
        return std::wstring();
    }
    return wren::BstrToWString(value->bstrVal);
}

int IntegerOf(const std::optional<CComVariant>& value, int absent)
{
    if (!value) {
        return absent;
    }
    // The value is not converted: a number stored as text, such as "30", gives the absent value
    // just like a missing key.
    switch (value->vt) {
    case VT_INT: return value->intVal;
    case VT_I4: return value->lVal;
    case VT_I2: return value->iVal;
    case VT_UI2: return value->uiVal;
    case VT_UI1: return value->bVal;
    default: return absent;
    }
}

}  // namespace

bool IsLogEnabled(IGenericDtm* dtm)
{
    if (dtm == nullptr) {
        // No object at all gives false, while an object that does not answer gives true below.
        return false;
    }
    try {
        const std::optional<CComVariant> enabled = ApplicationData(dtm, L"EnableLog");
        if (!enabled) {
            return true;
        }
        const log4cxx::LoggerPtr root = log4cxx::Logger::getRootLogger();
        // Only a real VT_BOOL counts as on. An integer 1 falls through to the removal of the
        // appenders.
        if (enabled->vt == VT_BOOL && enabled->boolVal == VARIANT_TRUE) {
            return !root->getAllAppenders().empty();
        }
        root->removeAllAppenders();
        return false;
    } catch (...) {
        // Logging never fails its caller; without an answer the log counts as running.
        return true;
    }
}

void ConfigureLogging(IGenericDtm* dtm)
{
    if (dtm == nullptr) {
        return;
    }
    try {
        const std::wstring directory = TextOf(ApplicationData(dtm, L"DTM_LOG_DIRECTORY_PATH"));
        const std::wstring configurationFile = TextOf(ApplicationData(dtm, L"DTM_LOGFILE_PATH"));
        // Without a usable number the life is -1, and InitializeLogging deletes old files only for
        // a life above 0, so nothing is removed.
        const int lifeDays = IntegerOf(ApplicationData(dtm, L"DTM_LOG_LIFE"), -1);
        if (!directory.empty() && !configurationFile.empty()) {
            InitializeLogging(directory, lifeDays, configurationFile);
        }
    } catch (...) {
        // Logging never fails its caller.
    }
}

}  // namespace DtmLib
