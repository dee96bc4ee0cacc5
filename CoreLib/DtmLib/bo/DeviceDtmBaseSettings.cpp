// CDeviceDtmBase: the settings the installation writes into the registry and the logging set-up
// they ask for.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataFileFault.h"

#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/logging/Logging.h"
#include "DtmLib/util/util.h"

#include "platform/registry/RegKey.h"

namespace DtmLib {

namespace {

constexpr wchar_t kSoftwareKey[] = L"SOFTWARE\\";
constexpr wchar_t kAppDataValue[] = L"AppData";
constexpr wchar_t kAppPathValue[] = L"AppPath";
constexpr wchar_t kEnableFunctionLogValue[] = L"EnableFunctionLog";
constexpr wchar_t kLogLifeValue[] = L"LogLife";
constexpr wchar_t kLogDirectoryValue[] = L"LogDirectory";
constexpr wchar_t kEnableLogValue[] = L"EnableLog";
constexpr wchar_t kIgnoreDeviceValidityValue[] = L"IgnoreDeviceValidity";
// The default log folder, below the program folder.
constexpr wchar_t kLogFolderName[] = L"Log";

// A switch is on only when its text reads as the decimal number 1 ("1", "01"); an empty text
// counts as 0.
bool IsSwitchOn(const std::wstring& text) { return ParseDecimalInt(text) == 1; }

// The folder with a separator at its end (an empty text stays empty).
std::wstring WithTrailingSeparator(std::wstring folder)
{
    folder = Trim(folder);
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
    return folder;
}

}  // namespace

bool CDeviceDtmBase::ReadRegistryText(HKEY key, const wchar_t* valueName, std::wstring& text)
{
    CRegKey opened(key);
    ULONG chars = 0;
    LONG result = opened.QueryStringValue(valueName, nullptr, &chars);
    std::wstring buffer;
    // The value may change between the two calls: ask again while it grows.
    while (result == ERROR_SUCCESS || result == ERROR_MORE_DATA) {
        buffer.assign(chars + 1, L'\0');
        chars = static_cast<ULONG>(buffer.size());
        result = opened.QueryStringValue(valueName, buffer.data(), &chars);
        if (result == ERROR_SUCCESS) break;
    }
    (void)opened.Detach();  // the caller's key
    if (result != ERROR_SUCCESS) return false;
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    text = buffer;
    return true;
}

void CDeviceDtmBase::UpdateRegistryInfo(const std::wstring& registryKey)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UpdateRegistryInfo");
    _RegistryKey = registryKey;

    std::wstring appData, appPath, functionLog, logLife, logDirectory, enableLog, ignoreValidity;
    bool enableLogRead = false;
    bool ignoreValidityRead = false;
    CRegKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, (kSoftwareKey + registryKey).c_str(), KEY_READ) == ERROR_SUCCESS) {
        (void)ReadRegistryText(key, kAppDataValue, appData);
        (void)ReadRegistryText(key, kAppPathValue, appPath);
        (void)ReadRegistryText(key, kEnableFunctionLogValue, functionLog);
        (void)ReadRegistryText(key, kLogLifeValue, logLife);
        (void)ReadRegistryText(key, kLogDirectoryValue, logDirectory);
        enableLogRead = ReadRegistryText(key, kEnableLogValue, enableLog);
        ignoreValidityRead = ReadRegistryText(key, kIgnoreDeviceValidityValue, ignoreValidity);
        key.Close();
    }

    logLife = Trim(logLife);
    if (!logLife.empty()) _LogLife = ParseDecimalInt(logLife);
    _LogDirectory = Trim(logDirectory);
    if (enableLogRead) _EnableLog = IsSwitchOn(enableLog);
    if (ignoreValidityRead) _IgnoreDeviceValidity = IsSwitchOn(ignoreValidity);

    _AppDataFolder = WithTrailingSeparator(appData);
    _AppDataPath = _AppDataFolder.c_str();

    const bool functionLogOn = IsSwitchOn(functionLog);
    SetFunctionLogEnabled(functionLogOn);
    DTM_LOG_INFO(std::string("Function Log: ") + (functionLogOn ? "Enabled" : "Disabled"));

    m_appPath = WithTrailingSeparator(appPath).c_str();
    DTM_LOG_INFO(L"Application Path: " + std::wstring(m_appPath.str()));
    DTM_LOG_INFO(L"Application Data Path: " + _AppDataFolder);
}

void CDeviceDtmBase::SetUpLogging()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetUpLogging");
    if (!_EnableLog) return;
    _LogConfigFile = _AppDataFolder + kLogConfigurationFileName;
    // log4cxx says nothing of a configuration it cannot read: the DTM would run without a log.
    if (const std::wstring why = DescribeXmlFile(_LogConfigFile); !why.empty()) {
        ReportDataFileFault(L"cannot start the log from " + DataFileFault(_LogConfigFile, why) +
                            L" (the DTM runs without a log)");
        return;
    }
    InitializeLogging(GetLogDirectory(), static_cast<int>(_LogLife), _LogConfigFile);
}

std::wstring CDeviceDtmBase::GetLogDirectory() const
{
    if (!_LogDirectory.empty()) return _LogDirectory;
    return m_appPath.str() + kLogFolderName;
}

}  // namespace DtmLib
