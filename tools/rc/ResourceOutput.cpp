#include "tools/rc/ResourceOutput.h"

#include "platform/resources/ResourceTable.h"
#include "platform/text/Utf16.h"
#include "platform/windows/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>

namespace wren::rc {
namespace {

constexpr WORD kRtBitmap = 2;
constexpr WORD kRtIcon = 3;
constexpr WORD kRtDialog = 5;
constexpr WORD kRtString = 6;
constexpr WORD kRtGroupIcon = 14;
constexpr WORD kRtDlgInit = 240;
constexpr WORD kComboAddString = 0x0403;
constexpr WORD kListAddString = 0x0401;
constexpr WORD kLoadFromStream = 0x0376;

class Writer {
public:
    void Word(WORD value)
    {
        m_bytes.push_back(static_cast<BYTE>(value));
        m_bytes.push_back(static_cast<BYTE>(value >> 8));
    }
    void Dword(DWORD value)
    {
        Word(static_cast<WORD>(value));
        Word(static_cast<WORD>(value >> 16));
    }
    void Short(short value) { Word(static_cast<WORD>(value)); }
    void Byte(BYTE value) { m_bytes.push_back(value); }
    void Bytes(const std::vector<BYTE>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // UTF-16LE units of the text, without terminator.
    void Units(const std::wstring& text)
    {
        for (const char16_t unit : utf16::FromWide(text)) {
            Word(static_cast<WORD>(unit));
        }
    }
    void String(const std::wstring& text)
    {
        Units(text);
        Word(0);
    }
    // sz_Or_Ord: 0 for none, 0xFFFF and an ordinal, or a terminated string.
    void NameOrOrdinal(const std::wstring& text, WORD ordinal = 0)
    {
        if (ordinal != 0) {
            Word(0xFFFF);
            Word(ordinal);
        } else {
            String(text);
        }
    }
    void AlignDword()
    {
        while (m_bytes.size() % 4 != 0) {
            m_bytes.push_back(0);
        }
    }
    std::size_t Size() const { return m_bytes.size(); }
    std::vector<BYTE>& Result() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// The number of UTF-16 units a text takes.
std::size_t Units(const std::wstring& text)
{
    std::size_t units = 0;
    for (wchar_t c : text) {
        units += static_cast<char32_t>(c) > 0xFFFF && static_cast<char32_t>(c) <= 0x10FFFF ? 2 : 1;
    }
    return units;
}

void StringBlocks(const StringTableSource& table, std::vector<EncodedResource>& out)
{
    std::map<WORD, std::map<WORD, const std::wstring*>> blocks;
    for (const auto& [id, source] : table.strings) {
        blocks[static_cast<WORD>((id >> 4) + 1)][static_cast<WORD>(id & 15)] = &source.text;
    }
    for (const auto& [block, strings] : blocks) {
        Writer w;
        for (WORD slot = 0; slot < 16; ++slot) {
            const auto found = strings.find(slot);
            if (found == strings.end()) {
                w.Word(0);
                continue;
            }
            w.Word(static_cast<WORD>(std::min<std::size_t>(Units(*found->second), 0xFFFF)));
            w.Units(*found->second);
        }
        out.push_back(EncodedResource{kRtString, L"", block, table.language, std::move(w.Result())});
    }
}

}  // namespace

std::vector<BYTE> EncodeDialog(const DialogSource& d)
{
    Writer w;
    w.Word(1);
    w.Word(0xFFFF);
    w.Dword(d.helpId);
    w.Dword(d.exStyle);
    w.Dword(d.style);
    w.Word(static_cast<WORD>(d.controls.size()));
    w.Short(d.x);
    w.Short(d.y);
    w.Short(d.cx);
    w.Short(d.cy);
    w.NameOrOrdinal(d.menu);
    w.NameOrOrdinal(d.className);
    w.String(d.caption);
    if (d.style & DS_SETFONT) {
        w.Word(d.pointSize);
        w.Word(d.weight);
        w.Byte(d.italic);
        w.Byte(d.charset);
        w.String(d.face);
    }
    for (const ControlSource& c : d.controls) {
        w.AlignDword();
        w.Dword(c.helpId);
        w.Dword(c.exStyle);
        w.Dword(c.style);
        w.Short(c.x);
        w.Short(c.y);
        w.Short(c.cx);
        w.Short(c.cy);
        w.Dword(static_cast<DWORD>(c.id == -1 ? 0xFFFF : c.id));
        w.NameOrOrdinal(c.className, c.classOrdinal);
        w.NameOrOrdinal(c.text, c.image > 0 ? static_cast<WORD>(c.image) : 0);
        w.Word(0);  // no creation data
    }
    return std::move(w.Result());
}

std::vector<BYTE> EncodeDialogInit(const DialogSource& d)
{
    Writer w;
    bool any = false;
    for (const ControlSource& c : d.controls) {
        const auto id = static_cast<WORD>(c.id);
        for (const std::string& item : c.items) {
            w.Word(id);
            w.Word(c.classOrdinal == kDialogClassComboBox ? kComboAddString : kListAddString);
            w.Dword(static_cast<DWORD>(item.size() + 1));
            w.Bytes(std::vector<BYTE>(item.begin(), item.end()));
            w.Byte(0);
            any = true;
        }
        if (c.hasStream) {
            w.Word(id);
            w.Word(kLoadFromStream);
            w.Dword(static_cast<DWORD>(c.stream.size()));
            w.Bytes(c.stream);
            any = true;
        }
    }
    if (!any) {
        return {};
    }
    w.Word(0);
    return std::move(w.Result());
}

std::vector<EncodedResource> Encode(const Sources& sources)
{
    std::vector<EncodedResource> out;
    for (const DialogSource& d : sources.dialogs) {
        out.push_back(EncodedResource{kRtDialog, L"", d.id, d.language, EncodeDialog(d)});
        std::vector<BYTE> init = EncodeDialogInit(d);
        if (!init.empty()) {
            out.push_back(EncodedResource{kRtDlgInit, L"", d.id, d.language, std::move(init)});
        }
    }
    for (const StringTableSource& table : sources.stringTables) {
        StringBlocks(table, out);
    }
    for (const BitmapSource& b : sources.bitmaps) {
        out.push_back(EncodedResource{kRtBitmap, L"", b.id, b.language, b.dib});
    }
    // Icons: the images get ids of their own, counted over the library.
    WORD imageId = 1;
    for (const IconSource& icon : sources.icons) {
        Writer directory;
        directory.Word(0);
        directory.Word(1);
        directory.Word(static_cast<WORD>(icon.images.size()));
        for (const IconImage& image : icon.images) {
            directory.Byte(static_cast<BYTE>(image.width >= 256 ? 0 : image.width));
            directory.Byte(static_cast<BYTE>(image.height >= 256 ? 0 : image.height));
            directory.Byte(0);
            directory.Byte(0);
            directory.Word(1);
            directory.Word(static_cast<WORD>(image.bits));
            directory.Dword(static_cast<DWORD>(image.bytes.size()));
            directory.Word(imageId);
            out.push_back(EncodedResource{kRtIcon, L"", imageId, icon.language, image.bytes});
            ++imageId;
        }
        out.push_back(EncodedResource{kRtGroupIcon, L"", icon.id, icon.language, std::move(directory.Result())});
    }
    for (const DataSource& d : sources.data) {
        out.push_back(EncodedResource{d.typeId, d.typeName, d.id, d.language, d.bytes});
    }
    std::sort(out.begin(), out.end(), [](const EncodedResource& a, const EncodedResource& b) {
        return std::tie(a.typeName, a.typeId, a.id, a.language) < std::tie(b.typeName, b.typeId, b.id, b.language);
    });
    return out;
}

std::string TableSource(const std::vector<EncodedResource>& resources, const std::string& manifest)
{
    std::string out;
    out += "// The resource table of " + manifest + ", written by wren-rc: do not edit.\n\n";
    out += "#include \"platform/resources/ResourceTable.h\"\n\nnamespace {\n\n";
    char hex[8];
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out += "alignas(8) const unsigned char kData" + std::to_string(i) + "[] = {";
        const auto& bytes = resources[i].bytes;
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            out += b % 16 == 0 ? "\n    " : " ";
            std::snprintf(hex, sizeof hex, "0x%02X,", bytes[b]);
            out += hex;
        }
        if (bytes.empty()) {
            out += "0";
        }
        out += "\n};\n";
    }
    out += "\nconst WrenResourceEntry kEntries[] = {\n";
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const EncodedResource& r = resources[i];
        std::string typeName = "nullptr";
        if (!r.typeName.empty()) {
            typeName = "L\"";
            for (wchar_t c : r.typeName) {
                typeName += static_cast<char>(c);  // names are upper-case ASCII (checked when read)
            }
            typeName += "\"";
        }
        out += "    {" + typeName + ", " + std::to_string(r.typeId) + ", nullptr, " + std::to_string(r.id) + ", " +
               std::to_string(r.language) + ", kData" + std::to_string(i) + ", " + std::to_string(r.bytes.size()) +
               "},\n";
    }
    if (resources.empty()) {
        out += "    {nullptr, 0, nullptr, 0, 0, nullptr, 0},\n";
    }
    out += "};\n\n}  // namespace\n\n";
    out += "extern \"C\" WREN_EXPORT const WrenResourceTable " + std::string(kResourceTableSymbol) +
           " = {kResourceTableVersion, " + std::to_string(resources.size()) + ", kEntries};\n";
    return out;
}

}  // namespace wren::rc
