/*
 * Replaces the secret bytes in a traced data-exchange document with asterisks. Load joins two
 * configuration files: one names the secret data items, the other tells at which byte positions of
 * each command's request and reply those items lie. AddField collects these positions in m_fields
 * under command number and direction, and Mask looks them up for each document. Load or AddField
 * must therefore run before Mask, which returns documents unchanged while m_fields is empty.
 */
#include "frame/SecretTrace.h"
#include "frame/XmlElements.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/xml/XmlDom.h"

#include <cwctype>
#include <set>

namespace wren::frame {

namespace {

constexpr std::uint16_t kExtendedCommand = 31;

// Gives null when the file is missing or does not parse. A parse failure comes back as S_FALSE,
// hence the test against S_OK.
CComPtr<IXMLDOMDocument2> LoadFile(const std::wstring& path)
{
    CComPtr<IXMLDOMDocument2> document;
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (FAILED(CreateXmlDocument(&document)) || document->load(CComVariant(path.c_str()), &loaded) != S_OK ||
        loaded != VARIANT_TRUE) {
        return nullptr;
    }
    return document;
}

std::wstring Attribute(IXMLDOMElement* element, const wchar_t* name)
{
    CComVariant value;
    if (element->getAttribute(CComBSTR(name), &value) != S_OK || value.vt != VT_BSTR || value.bstrVal == nullptr) {
        return {};
    }
    return std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
}

// Accepts only text that is a number to its end: "12x" stops after 2 of 3 characters and gives the
// fallback. Empty or overflowing text makes stoi throw and ends the same way.
int Number(const std::wstring& text, int fallback)
{
    try {
        std::size_t used = 0;
        const int number = std::stoi(text, &used, 10);
        return used == text.size() ? number : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

// The value of attribute name="..." in text from `from` on, with where its value starts.
bool FindAttribute(const std::wstring& text, const std::wstring& name, std::size_t from, std::size_t* start,
                   std::size_t* end)
{
    // The leading space keeps a longer attribute name that merely ends in `name` from matching.
    const std::wstring opening = L" " + name + L"=\"";
    const std::size_t at = text.find(opening, from);
    if (at == std::wstring::npos) return false;
    *start = at + opening.size();
    *end = text.find(L'"', *start);
    return *end != std::wstring::npos;
}

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

}  // namespace

// Returns false only when one of the files cannot be loaded; a configuration without secret items
// succeeds and adds nothing. Fields are added to those already present, never replaced.
bool SecretTraceMask::Load(const std::wstring& dataFolder)
{
    const CComPtr<IXMLDOMDocument2> dtm = LoadFile(dataFolder + L"DtmConfiguration.xml");
    const CComPtr<IXMLDOMDocument2> hart = LoadFile(dataFolder + L"HartConfiguration.xml");
    if (!dtm || !hart) return false;
    std::set<std::wstring> secrets;
    for (const auto& item : SelectElements(dtm, L"/configuration/dataItemSection/dataItem")) {
        const std::wstring flag = Attribute(item, L"secret");
        if (flag == L"true" || flag == L"1") secrets.insert(Attribute(item, L"name"));
    }
    if (secrets.empty()) return true;
    for (const auto& command : SelectElements(hart, L"/configuration/commandSection/command")) {
        const int number = Number(Attribute(command, L"commandNumber"), -1);
        // Keeps the cast to 16 bits exact; 65537 would otherwise be filed as command 1.
        if (number < 0 || number > 0xFFFF) continue;
        // Requests and replies are kept apart because the same item can lie at different positions
        // in each.
        for (const bool reply : {false, true}) {
            for (const auto& param :
                 SelectElements(command, reply ? L"transaction/reply/param" : L"transaction/request/param")) {
                if (secrets.count(Attribute(param, L"name")) == 0) continue;
                // A missing or unreadable position becomes -1 and a length becomes 0, both of
                // which AddField ignores.
                AddField(static_cast<std::uint16_t>(number), reply, Number(Attribute(param, L"position"), -1),
                         Number(Attribute(param, L"length"), 0));
            }
        }
    }
    return true;
}

void SecretTraceMask::AddField(std::uint16_t command, bool reply, int position, int length)
{
    if (position < 0 || length <= 0) return;
    m_fields[{command, reply}].emplace_back(position, length);
}

// Works on the text itself rather than a parsed document, so everything but the masked digits
// stays as it was, character for character.
std::wstring SecretTraceMask::Mask(const std::wstring& document) const
{
    if (m_fields.empty()) return document;
    const bool reply = document.find(L"<DataExchangeResponse") != std::wstring::npos;
    if (!reply && document.find(L"<DataExchangeRequest") == std::wstring::npos) return document;
    std::size_t numberStart = 0, numberEnd = 0, hexStart = 0, hexEnd = 0;
    if (!FindAttribute(document, L"commandNumber", 0, &numberStart, &numberEnd) ||
        !FindAttribute(document, L"byteArray", 0, &hexStart, &hexEnd)) {
        return document;
    }
    int command = Number(document.substr(numberStart, numberEnd - numberStart), -1);
    const std::wstring hex = document.substr(hexStart, hexEnd - hexStart);
    // For this command the real number is in the first two data bytes, high byte first: "0203"
    // gives 2 * 256 + 3 = 515. Field positions still count from the start of byteArray, those two
    // bytes included.
    if (command == kExtendedCommand && hex.size() >= 4) {
        int extended = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = HexDigit(hex[i]);
            if (digit < 0) return document;
            extended = extended * 16 + digit;
        }
        command = extended;
    }
    if (command < 0 || command > 0xFFFF) return document;
    const auto fields = m_fields.find({static_cast<std::uint16_t>(command), reply});
    if (fields == m_fields.end()) return document;
    std::wstring masked = document;
    for (const auto& [position, length] : fields->second) {
        // A byte is two hex digits, so position 1 with length 2 covers characters 2 to 5 and
        // "0A1B2C3D" becomes "0A****3D". Fields that reach past the data are cut at its end, which
        // protects the closing quote and the text after it.
        for (std::size_t at = 2 * static_cast<std::size_t>(position);
             at < 2 * static_cast<std::size_t>(position + length) && at < hex.size(); ++at) {
            // One character replaces one, so hexStart stays right for the fields that follow, and
            // overlapping fields do no harm.
            masked[hexStart + at] = L'*';
        }
    }
    return masked;
}

}  // namespace wren::frame
