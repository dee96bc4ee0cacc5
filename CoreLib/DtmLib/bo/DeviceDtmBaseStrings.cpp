// CDeviceDtmBase: translation of string keys through the language file of the current language
// ("Languages/<language id>/string.xml" in the data folder).
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/automation/WideFormat.h"
#include "platform/runtime/MissingNames.h"

#include <algorithm>

namespace DtmLib {

namespace {

constexpr wchar_t kStringFileFormat[] = L"%sLanguages/%d/string.xml";
constexpr wchar_t kStringEntryPath[] = L"/configuration/stringSection/string[@name=";
// In a translation, backslash and n stand for a line break.
constexpr wchar_t kLineBreakEscape[] = L"\\n";

BSTR CopyToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

// The text as an XPath string literal, whatever quotes it holds: a key cannot change the
// expression it is looked up with.
std::wstring XPathLiteral(const std::wstring& text)
{
    if (text.find(L'"') == std::wstring::npos) return L"\"" + text + L"\"";
    if (text.find(L'\'') == std::wstring::npos) return L"'" + text + L"'";
    std::wstring literal = L"concat(";
    std::size_t start = 0;
    for (;;) {
        const std::size_t quote = text.find(L'"', start);
        literal += L"\"" + text.substr(start, quote - start) + L"\"";
        if (quote == std::wstring::npos) break;
        literal += L",'\"',";
        start = quote + 1;
    }
    return literal + L")";
}

std::wstring WithLineBreaks(std::wstring text)
{
    for (std::size_t at = text.find(kLineBreakEscape); at != std::wstring::npos;
         at = text.find(kLineBreakEscape, at + 1)) {
        text.replace(at, 2, L"\n");
    }
    return text;
}

// The translation of the first entry of the key; false when there is no document or entry.
bool FindTranslation(IXMLDOMDocument2* document, const std::wstring& key, std::wstring& text)
{
    if (document == nullptr) return false;
    CComPtr<IXMLDOMNode> entry;
    const std::wstring path = kStringEntryPath + XPathLiteral(key) + L"]";
    if (document->selectSingleNode(CComBSTR(path.c_str()), &entry) != S_OK || !entry) return false;
    CComBSTR value;
    if (FAILED(entry->get_text(&value))) return false;
    text = WithLineBreaks(BstrText(value));
    return true;
}

}  // namespace

bool CDeviceDtmBase::LoadLocalizationStrings(int languageId)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::LoadLocalizationStrings");
    ClearLocalizationStrings();
    HRESULT hr = CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                  reinterpret_cast<void**>(&_DomLocalization));
    if (FAILED(hr) || !_DomLocalization) {
        DTM_LOG_ERROR("CDeviceDtmBase::LoadLocalizationStrings creating instance of DOM failed hr = " +
                      std::to_string(hr));
        return false;
    }
    (void)_DomLocalization->put_async(VARIANT_FALSE);
    const std::wstring path = FormatWide(kStringFileFormat, _AppDataFolder, languageId);
    VARIANT_BOOL loaded = VARIANT_FALSE;
    hr = _DomLocalization->load(CComVariant(path.c_str()), &loaded);
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::LoadLocalizationStrings failed to load xml, path = " + path);
        return false;
    }
    return true;
}

void CDeviceDtmBase::ClearLocalizationStrings()
{
    _StringCache.clear();
    _DomLocalization.Release();
}

HRESULT CDeviceDtmBase::GetString(BSTR key, BSTR* text)
{
    if (text == nullptr) return E_POINTER;
    const std::wstring name = BstrText(key);
    if (name.empty()) {
        DTM_LOG_WARN("CDeviceDtmBase::GetString inputString is either NULL of empty");
        *text = CopyToBstr(std::wstring());
        return S_OK;
    }
    auto cached = _StringCache.find(name);
    if (cached == _StringCache.end()) {
        std::wstring translation;
        if (!FindTranslation(_DomLocalization, name, translation)) {
            DTM_LOG_WARN(L"GetString entry " + name + L" not found in localization file");
            wren::RecordMissingName(L"text", name);
            translation = name;
        }
        cached = _StringCache.emplace(name, translation).first;
    }
    *text = CopyToBstr(cached->second);
    return S_OK;
}

std::wstring CDeviceDtmBase::GetString(const std::wstring& key)
{
    if (const auto cached = _StringCache.find(key); cached != _StringCache.end()) return cached->second;
    std::wstring translation;
    if (!FindTranslation(_DomLocalization, key, translation)) {
        DTM_LOG_WARN(L"GetString entry " + key + L" not found in localization file");
        wren::RecordMissingName(L"text", key);
        return key;
    }
    _StringCache.emplace(key, translation);
    return translation;
}

std::wstring CDeviceDtmBase::GetLocalizedString(const std::wstring& key)
{
    CComBSTR text;
    if (GetString(CComBSTR(static_cast<int>(key.size()), key.data()), &text) == S_OK && text.m_str != nullptr) {
        return BstrText(text);
    }
    DTM_LOG_WARN("GetString failed in CDeviceDtmBase::GetLocalizedString");
    return key;
}

std::wstring CDeviceDtmBase::GetUnitItemName(const std::wstring& itemName)
{
    const DataItemDefinition* definition = _DtmConfigurationHelper.GetDataItemDefinition(itemName);
    return definition != nullptr ? definition->GetUnitItem() : std::wstring();
}

int CDeviceDtmBase::IsValidLanguageID(long languageId) const
{
    return std::find(_SupportedLanguages.begin(), _SupportedLanguages.end(), languageId) != _SupportedLanguages.end()
               ? 1
               : 0;
}

HRESULT CDeviceDtmBase::IsLanguageSupported(LONG languageId, VARIANT_BOOL* result)
{
    if (result == nullptr) return E_POINTER;
    *result = IsValidLanguageID(languageId) == 1 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace DtmLib
