#pragma once
// The channel configuration text of the HART device DTM as SimpleIni sees it: wide characters,
// section and key names compared without regard to case, narrow text in UTF-8 (the narrow code
// page here). A reader keeps every value of a repeated key (GetAllValues gives them all; a
// single-value read gives the first); a writer keeps one value per key, the last one set.
// Saved text holds lines "key = value".

#include "platform/text/Utf8.h"

// The INI library's own converters are not used: narrow text goes through our UTF-8 codec.
#ifndef SI_NO_CONVERSION
#define SI_NO_CONVERSION
#endif
#include <SimpleIni.h>

#include <cstring>
#include <list>
#include <string>
#include <string_view>

namespace HartLib {

// The INI library's converter between its wide characters and UTF-8 text.
class ChannelIniConverter {
public:
    ChannelIniConverter() = default;
    explicit ChannelIniConverter(bool) {}

    // Wide characters needed for the bytes.
    size_t SizeFromStore(const char* input, size_t length)
    {
        return wren::utf8::ToWide(std::string_view(input, length)).size();
    }
    bool ConvertFromStore(const char* input, size_t length, wchar_t* output, size_t outputSize)
    {
        const std::wstring wide = wren::utf8::ToWide(std::string_view(input, length));
        if (wide.size() > outputSize) return false;
        std::wmemcpy(output, wide.data(), wide.size());
        return true;
    }
    // Bytes needed for the text and its terminator.
    size_t SizeToStore(const wchar_t* input) { return wren::utf8::FromWide(input).size() + 1; }
    bool ConvertToStore(const wchar_t* input, char* output, size_t outputSize)
    {
        const std::string narrow = wren::utf8::FromWide(input);
        if (narrow.size() + 1 > outputSize) return false;
        std::memcpy(output, narrow.c_str(), narrow.size() + 1);
        return true;
    }
};

using ChannelIni = CSimpleIniTempl<wchar_t, SI_NoCase<wchar_t>, ChannelIniConverter>;

}  // namespace HartLib

// The library's template is built once, in ChannelConfigurationText.cpp.
extern template class CSimpleIniTempl<wchar_t, SI_NoCase<wchar_t>, HartLib::ChannelIniConverter>;

namespace HartLib {

inline constexpr wchar_t kModulesSection[] = L"Modules";

// The longest line a channel configuration may hold (its line break not counted): its lines name a
// module and an option, a few dozen characters. The INI library keeps a line in several wide copies, 30 times its size.
inline constexpr std::size_t kMaxChannelConfigurationLine = 4096;

// Why a channel configuration text is refused ("line 2 is 5242880 bytes long, more than the 4096 a
// line may be"); "" when it is taken.
inline std::string ChannelConfigurationFault(std::string_view text)
{
    std::size_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::size_t length = end - start - (end > start && text[end - 1] == '\r' ? 1 : 0);
        if (length > kMaxChannelConfigurationLine) {
            return "line " + std::to_string(line) + " is " + std::to_string(length) + " bytes long, more than the " +
                   std::to_string(kMaxChannelConfigurationLine) + " a line may be";
        }
        start = end + 1;
    }
    return {};
}

// A reader loaded with the text (an empty reader when it does not parse).
inline void LoadChannelIni(ChannelIni& reader, const std::string& text)
{
    reader.SetUnicode(true);
    reader.SetMultiKey(true);
    (void)reader.LoadData(text);
}

// A writer for a new text.
inline void PrepareChannelIniWriter(ChannelIni& writer)
{
    writer.SetUnicode(true);
    writer.SetMultiKey(false);
}

// The value of the key (its first, when repeated), or fallback when the key is missing.
inline std::wstring ChannelIniText(const ChannelIni& reader, const std::wstring& section, const wchar_t* key,
                                   const std::wstring& fallback = std::wstring())
{
    const wchar_t* value = reader.GetValue(section.c_str(), key, nullptr);
    return value != nullptr ? std::wstring(value) : fallback;
}

// Every value of the key, in the order of the text.
inline std::list<std::wstring> ChannelIniValues(const ChannelIni& reader, const std::wstring& section,
                                                const wchar_t* key)
{
    ChannelIni::TNamesDepend values;
    (void)reader.GetAllValues(section.c_str(), key, values);
    values.sort(ChannelIni::Entry::LoadOrder());
    std::list<std::wstring> texts;
    for (const ChannelIni::Entry& value : values) texts.emplace_back(value.pItem);
    return texts;
}

// The section names or the key names of a section, in the order of the text.
inline std::list<std::wstring> ChannelIniSections(const ChannelIni& reader)
{
    ChannelIni::TNamesDepend sections;
    reader.GetAllSections(sections);
    sections.sort(ChannelIni::Entry::LoadOrder());
    std::list<std::wstring> names;
    for (const ChannelIni::Entry& section : sections) names.emplace_back(section.pItem);
    return names;
}

inline std::list<std::wstring> ChannelIniKeys(const ChannelIni& reader, const wchar_t* section)
{
    ChannelIni::TNamesDepend keys;
    (void)reader.GetAllKeys(section, keys);
    keys.sort(ChannelIni::Entry::LoadOrder());
    std::list<std::wstring> names;
    for (const ChannelIni::Entry& key : keys) names.emplace_back(key.pItem);
    return names;
}

// The whole text of a reader or writer; empty when it cannot be saved.
inline std::string SaveChannelIni(const ChannelIni& ini)
{
    std::string text;
    if (ini.Save(text) < 0) text.clear();
    return text;
}

}  // namespace HartLib
