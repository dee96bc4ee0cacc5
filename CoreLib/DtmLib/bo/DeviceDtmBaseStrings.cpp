// CDeviceDtmBase: translation of string keys through the language file of the current language
// ("Languages/<language id>/string.xml" in the data folder).
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataFileFault.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/automation/WideFormat.h"
#include "platform/runtime/MissingNames.h"
#include "platform/text/FilePath.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace DtmLib {

namespace {

// The folder already ends with a separator, so none follows the first placeholder: "C:/Data/" and
// 1033 give "C:/Data/Languages/1033/string.xml".
constexpr wchar_t kStringFileFormat[] = L"%sLanguages/%d/string.xml";
constexpr wchar_t kStringEntriesPath[] = L"/configuration/stringSection/string";
// In a translation, backslash and n stand for a line break.
constexpr wchar_t kLineBreakEscape[] = L"\\n";

// Allocates a new BSTR by length, which the receiver must free with SysFreeString.
BSTR CopyToBstr(const std::wstring& text) { return SysAllocStringLen(text.data(), static_cast<UINT>(text.size())); }

std::wstring WithLineBreaks(std::wstring text)
{
    // The two characters shrink to one, so the search goes on right behind the new line break. In
    // the four characters a, backslash, n, b the match is at 1, and the next search starts at 2,
    // on the b.
    for (std::size_t at = text.find(kLineBreakEscape); at != std::wstring::npos;
         at = text.find(kLineBreakEscape, at + 1)) {
        text.replace(at, 2, L"\n");
    }
    return text;
}

// The entries of a language file by name; the first entry of a name counts.
std::shared_ptr<const TranslationTable> ReadTranslations(IXMLDOMDocument2* document)
{
    auto table = std::make_shared<TranslationTable>();
    CComPtr<IXMLDOMNodeList> entries;
    long count = 0;
    // When the entries cannot be selected the result is an empty table, not null, so the language
    // still counts as loaded and its keys go untranslated.
    if (FAILED(document->selectNodes(CComBSTR(kStringEntriesPath), &entries)) || !entries ||
        FAILED(entries->get_length(&count))) {
        return table;
    }
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        if (entries->get_item(i, &node) != S_OK || !node) continue;
        CComQIPtr<IXMLDOMElement> entry(node);
        CComVariant name;
        // A missing attribute gives S_FALSE, which FAILED would let through; hence the comparison
        // with S_OK and the type check.
        if (!entry || entry->getAttribute(CComBSTR(L"name"), &name) != S_OK || name.vt != VT_BSTR) continue;
        std::wstring key = BstrText(name.bstrVal);
        // Tested before the text is read. An entry whose text cannot be read is not stored, so a
        // later entry of the same name can still fill the key.
        if (table->contains(key)) continue;
        CComBSTR value;
        if (FAILED(node->get_text(&value))) continue;
        table->emplace(std::move(key), WithLineBreaks(BstrText(value)));
    }
    return table;
}

// Language files read once per process and file (a file written anew is read anew); the
// tables are never changed once made, so every instance and thread shares them.
struct TranslationShelf {
    using Stamp = std::pair<std::filesystem::file_time_type, std::uintmax_t>;
    // Guards the map only. The tables are read without it, which is sound because they do not
    // change after they are made.
    std::mutex lock;
    std::map<std::wstring, std::pair<Stamp, std::shared_ptr<const TranslationTable>>> tables;

    // A file counts as unchanged when both its write time and its size match. The error_code
    // overloads keep a missing file from throwing.
    static Stamp StampOf(const std::wstring& path)
    {
        std::error_code error;
        const auto written = std::filesystem::last_write_time(wren::FileSystemPath(path), error);
        const std::uintmax_t size = std::filesystem::file_size(wren::FileSystemPath(path), error);
        // The second call overwrites the error of the first, so this test speaks for the size
        // alone; a size that cannot be read becomes 0.
        return {written, error ? 0 : size};
    }
};

TranslationShelf& TheTranslationShelf()
{
    // Allocated and not destroyed, so a thread still running while the process ends does not meet
    // a destroyed lock or map.
    static TranslationShelf* const shelf = new TranslationShelf;  // kept to the end of the process
    return *shelf;
}

}  // namespace

// Takes the table from the shelf when the file's stamp still matches, otherwise parses the file
// and shelves the result, then installs it for this instance. Returns true only when the requested
// language was loaded: a successful fall back to the default language still returns false.
bool CDeviceDtmBase::LoadLocalizationStrings(int languageId)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::LoadLocalizationStrings");
    const std::wstring path = FormatWide(kStringFileFormat, _AppDataFolder, languageId);
    TranslationShelf& shelf = TheTranslationShelf();
    // Taken before the file is read. If the file is rewritten during the load, the table is
    // shelved under the older stamp, and the next load sees a mismatch and reads again.
    const TranslationShelf::Stamp stamp = TranslationShelf::StampOf(path);
    std::shared_ptr<const TranslationTable> table;
    {
        // Held for the lookup only, not while parsing. Two threads may therefore parse the same
        // file at once; the later one replaces the shelf entry, and both tables stay usable.
        const std::lock_guard lock(shelf.lock);
        if (const auto found = shelf.tables.find(path); found != shelf.tables.end() && found->second.first == stamp) {
            table = found->second.second;
        }
    }
    if (!table) {
        CComPtr<IXMLDOMDocument2> document;
        HRESULT hr = CoCreateInstance(CLSID_DOMDocument40, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                      reinterpret_cast<void**>(&document));
        if (FAILED(hr) || !document) {
            DTM_LOG_ERROR("CDeviceDtmBase::LoadLocalizationStrings creating instance of DOM failed hr = " +
                          std::to_string(hr));
            // Without a parser the default language could not be read either, so the texts are
            // dropped and no fall back is tried.
            ClearLocalizationStrings();
            return false;
        }
        (void)document->put_async(VARIANT_FALSE);
        VARIANT_BOOL loaded = VARIANT_FALSE;
        hr = document->load(CComVariant(path.c_str()), &loaded);
        // A malformed or missing file can give S_FALSE, which is no failure code, so the flag is
        // tested as well.
        if (FAILED(hr) || loaded != VARIANT_TRUE) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::LoadLocalizationStrings failed to load xml, path = " + path);
            // Another language falls back to the default one, whose own failure is told in turn.
            const bool fallBack = languageId != static_cast<int>(kDefaultLanguageId);
            ReportDataFileFault(
                L"cannot read the texts of language " + std::to_wstring(languageId) + L" from " +
                DataFileFault(path, DescribeXmlFileFailure(path, document)) +
                (fallBack ? L" (the screens show the texts of language " + std::to_wstring(kDefaultLanguageId) + L")"
                          : std::wstring(L" (the screens show the texts' keys)")));
            ClearLocalizationStrings();
            // Recurses once at most, because the call for the default language has fallBack false.
            // The texts were cleared before, so if this load fails too, the keys are shown.
            if (fallBack) (void)LoadLocalizationStrings(static_cast<int>(kDefaultLanguageId));
            return false;
        }
        table = ReadTranslations(document);
        const std::lock_guard lock(shelf.lock);
        shelf.tables[path] = {stamp, table};  // holders of a replaced table keep it
    }
    // One step for other threads: they see the old language or the new one, never none (a key
    // looked up in between would stay cached untranslated).
    const std::lock_guard lock(_StringLock);
    // The cache holds copies from the old table, so it must be emptied under the same lock as the
    // swap, or old texts would survive the language change.
    _StringCache.clear();
    // The old table ends up in the local pointer, which was declared before the lock and so is
    // released after it: a large table is not freed while others wait.
    _Translations.swap(table);
    return true;
}

void CDeviceDtmBase::ClearLocalizationStrings()
{
    // Declared before the lock so that the old table is released only after the lock is given up.
    std::shared_ptr<const TranslationTable> table;
    const std::lock_guard lock(_StringLock);
    _StringCache.clear();
    table.swap(_Translations);
}

// Looks in the cache first, then in the table. With cacheMiss a missing key is stored as its own
// translation: the first lookup returns nullopt and warns, later ones return the key as a hit
// without a warning. Without cacheMiss an uncached missing key warns each time.
std::optional<std::wstring> CDeviceDtmBase::LookUpString(const std::wstring& key, bool cacheMiss)
{
    std::optional<std::wstring> translation;
    {
        const std::lock_guard lock(_StringLock);
        if (const auto cached = _StringCache.find(key); cached != _StringCache.end()) return cached->second;
        // Without a table the iterator is a bare default value; the test of _Translations in the
        // condition keeps it from being compared.
        if (const auto found = _Translations ? _Translations->find(key) : TranslationTable::const_iterator();
            _Translations && found != _Translations->end()) {
            translation = _StringCache.emplace(key, found->second).first->second;
        } else if (cacheMiss) {
            _StringCache.emplace(key, key);
        }
    }
    // Logging and recording happen after the lock is released, so other lookups do not wait for
    // them.
    if (!translation) {
        DTM_LOG_WARN(L"GetString entry " + key + L" not found in localization file");
        wren::RecordMissingName(L"text", key);
    }
    return translation;
}

// A key without translation is answered with the key itself, and an empty key with an empty text;
// both return S_OK. The caller frees the text.
HRESULT CDeviceDtmBase::GetString(BSTR key, BSTR* text)
{
    if (text == nullptr) return E_POINTER;
    const std::wstring name = BstrText(key);
    if (name.empty()) {
        DTM_LOG_WARN("CDeviceDtmBase::GetString inputString is either NULL of empty");
        *text = CopyToBstr(std::wstring());
        return S_OK;
    }
    *text = CopyToBstr(LookUpString(name, true).value_or(name));
    return S_OK;
}

// Leaves a miss uncached, unlike the BSTR overload.
std::wstring CDeviceDtmBase::GetString(const std::wstring& key) { return LookUpString(key, false).value_or(key); }

// Goes through the BSTR overload, so a missing key is cached here and warned about once per loaded
// language.
std::wstring CDeviceDtmBase::GetLocalizedString(const std::wstring& key)
{
    CComBSTR text;
    if (GetString(CComBSTR(static_cast<int>(key.size()), key.data()), &text) == S_OK && text.m_str != nullptr) {
        return BstrText(text);
    }
    DTM_LOG_WARN("GetString failed in CDeviceDtmBase::GetLocalizedString");
    return key;
}

// An empty result means that the item has no definition, or that its definition gives no unit
// item.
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
