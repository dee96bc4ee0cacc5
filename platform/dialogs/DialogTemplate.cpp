/*
 * Reads raw dialog template bytes into a DialogTemplateInfo, works out that dialog's size in
 * pixels, and decodes the dialog-initialisation records that fill its lists. ParseDialogTemplate
 * drives one Cursor front to back through the header and then through ReadItem for the items, and
 * looks at the cursor's error once at the end. The initialisation data takes a separate path:
 * ApplyDialogInit gets its records from DialogInitOf, which finds the resource and has
 * ParseDialogInit split it. Both parsers build their result in a local and hand it over only on
 * success, so a failed parse leaves the caller's output untouched.
 */
#include "platform/dialogs/DialogTemplate.h"

#include "platform/dialogs/DialogInternal.h"
#include "platform/resources/ResourceText.h"
#include "platform/text/Utf8.h"

#include <cwctype>

namespace wren {
namespace {

constexpr WORD kExtendedSignature = 0xFFFF;

struct StandardClass {
    WORD ordinal;
    const wchar_t* name;
};
// Also decides which class ordinals a template may use: ReadItem rejects an item whose ordinal is
// not listed here.
constexpr StandardClass kStandardClasses[] = {
    {kDialogClassButton, L"Button"},   {kDialogClassEdit, L"Edit"},           {kDialogClassStatic, L"Static"},
    {kDialogClassListBox, L"ListBox"}, {kDialogClassScrollBar, L"ScrollBar"}, {kDialogClassComboBox, L"ComboBox"},
};

// Reads a template front to back; every read checks the bounds.
class Cursor {
public:
    // Keeps the pointer without copying, so the bytes must outlive the cursor.
    Cursor(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

    // The error text doubles as the failure flag; once set it is never cleared.
    bool Failed() const { return !m_error.empty(); }
    const std::wstring& Error() const { return m_error; }

    WORD Word()
    {
        if (!Need(2, L"a word")) return 0;
        const WORD value = rt::ReadResourceWord(m_data, m_at);
        m_at += 2;
        return value;
    }
    DWORD Dword()
    {
        if (!Need(4, L"a double word")) return 0;
        const DWORD value = rt::ReadResourceDword(m_data, m_at);
        m_at += 4;
        return value;
    }
    // Reinterprets the word as signed, so a stored 0xFFF6 gives the coordinate -10.
    short Short() { return static_cast<short>(Word()); }
    BYTE Byte()
    {
        if (!Need(1, L"a byte")) return 0;
        return m_data[m_at++];
    }
    std::wstring String()
    {
        const std::size_t start = m_at;
        std::size_t units = 0;
        // Word also returns 0 on failure, so running off the end leaves the loop just as the
        // terminator does, and the check after it tells the two apart. For "OK" it reads three
        // words: units is 2 and the position moves 6 bytes, past the terminator.
        while (!Failed()) {
            if (Word() == 0) break;
            ++units;
        }
        return Failed() ? std::wstring() : rt::WideFromUtf16Le(m_data + start, units);
    }
    // sz_Or_Ord.
    void NameOrOrdinal(WORD* ordinal, std::wstring* name)
    {
        if (!Need(2, L"a name or ordinal")) return;
        // Peeks without advancing, because a word other than 0xFFFF is already the first unit of
        // the text. A 0 word goes through String too and gives an empty name.
        const WORD first = rt::ReadResourceWord(m_data, m_at);
        if (first == 0xFFFF) {
            m_at += 2;
            *ordinal = Word();
        } else {
            *name = String();
        }
    }
    std::vector<BYTE> Bytes(std::size_t count)
    {
        if (!Need(count, L"creation data")) return {};
        std::vector<BYTE> bytes(m_data + m_at, m_data + m_at + count);
        m_at += count;
        return bytes;
    }
    // Rounds the offset from the template's start, not the memory address: 18 becomes 20, and 20
    // stays 20. The result may lie beyond the end of the data; the next read then fails in Need.
    void AlignDword() { m_at = (m_at + 3) & ~static_cast<std::size_t>(3); }
    void Fail(const std::wstring& what)
    {
        // Keeps the first error, since later ones would only follow from it.
        if (m_error.empty()) m_error = what + L" at byte " + std::to_wstring(m_at);
    }

private:
    // Gate for the reads: after a failure it refuses everything, so readers return zero or empty
    // values without moving and callers need not check after each field.
    bool Need(std::size_t count, const wchar_t* what)
    {
        if (Failed()) return false;
        // The position is compared first because AlignDword can push it past the end, where the
        // unsigned subtraction would wrap to a huge remainder.
        if (m_at > m_size || m_size - m_at < count) {
            Fail(std::wstring(L"the template ends in ") + what);
            return false;
        }
        return true;
    }

    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    std::wstring m_error;
};

void ReadItem(Cursor& c, bool extended, DialogItemInfo& item)
{
    c.AlignDword();
    // The two layouts store the style fields in opposite order, and only the extended one has a
    // help id. The item id below differs too: 4 bytes extended, 2 bytes classic.
    if (extended) {
        item.helpId = c.Dword();
        item.exStyle = c.Dword();
        item.style = c.Dword();
    } else {
        item.style = c.Dword();
        item.exStyle = c.Dword();
    }
    item.x = c.Short();
    item.y = c.Short();
    item.cx = c.Short();
    item.cy = c.Short();
    item.id = extended ? c.Dword() : c.Word();
    c.NameOrOrdinal(&item.classOrdinal, &item.className);
    if (item.classOrdinal != 0 && item.ClassName().empty()) {
        c.Fail(L"unknown class ordinal " + std::to_wstring(item.classOrdinal));
    }
    c.NameOrOrdinal(&item.titleOrdinal, &item.title);
    const WORD extra = c.Word();
    if (extra > 0) {
        item.creationData = c.Bytes(extra);
    }
}

}  // namespace

std::wstring DialogItemInfo::ClassName() const
{
    if (classOrdinal == 0) {
        return className;
    }
    for (const StandardClass& standard : kStandardClasses) {
        if (standard.ordinal == classOrdinal) {
            return standard.name;
        }
    }
    return L"";
}

// Tests run from cheap to costly; only a dotted name reaches the window class lookup, so the
// answer for such a name depends on the classes registered at the time of the call.
bool DialogItemInfo::IsActiveXSite() const
{
    if (classOrdinal != 0 || className.empty()) {
        return false;
    }
    if (className.front() == L'{') {
        return true;
    }
    // A ProgID ("Library.Class"), unless a window class of that name is registered.
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    return className.find(L'.') != std::wstring::npos && !GetClassInfoExW(nullptr, className.c_str(), &wc);
}

bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplateInfo* info, std::wstring* error)
{
    if (data == nullptr || info == nullptr) {
        if (error != nullptr) *error = L"no template";
        return false;
    }
    Cursor c(static_cast<const BYTE*>(data), size);
    DialogTemplateInfo t;
    const WORD first = c.Word();
    const WORD second = c.Word();
    // In the classic layout these two words are the halves of the style, so the layout is known
    // only after both are read. Words 0x00C0 and 0x80C8 are no signature and combine below to the
    // style 0x80C800C0.
    t.extended = first == 1 && second == kExtendedSignature;
    if (t.extended) {
        t.helpId = c.Dword();
        t.exStyle = c.Dword();
        t.style = c.Dword();
    } else {
        t.style = static_cast<DWORD>(first) | (static_cast<DWORD>(second) << 16);
        t.exStyle = c.Dword();
    }
    const WORD count = c.Word();
    t.x = c.Short();
    t.y = c.Short();
    t.cx = c.Short();
    t.cy = c.Short();
    c.NameOrOrdinal(&t.menuOrdinal, &t.menu);
    c.NameOrOrdinal(&t.classOrdinal, &t.className);
    t.caption = c.String();
    // The font fields are present only with this style bit; reading them without it would consume
    // the first item's bytes. Otherwise the model keeps its defaults.
    if (t.style & DS_SETFONT) {
        t.hasFont = true;
        t.pointSize = c.Word();
        if (t.extended) {
            t.weight = c.Word();
            t.italic = c.Byte();
            t.charset = c.Byte();
        }
        t.face = c.String();
    }
    // Stopping at the first failure keeps a large count in a damaged template from adding
    // thousands of empty items.
    for (WORD i = 0; i < count && !c.Failed(); ++i) {
        DialogItemInfo item;
        ReadItem(c, t.extended, item);
        t.items.push_back(std::move(item));
    }
    if (c.Failed()) {
        if (error != nullptr) *error = c.Error();
        return false;
    }
    *info = std::move(t);
    return true;
}

SIZE DialogBaseUnits(const DialogTemplateInfo& info)
{
    HFONT font = dialogs::CreateTemplateFont(info);
    const SIZE units =
        dialogs::BaseUnitsOfFont(font != nullptr ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    // Only the font created here is deleted; the stock system font is not ours to free.
    if (font != nullptr) {
        DeleteObject(font);
    }
    return units;
}

HFONT CreateDialogTemplateFont(const DialogTemplateInfo& info) { return dialogs::CreateTemplateFont(info); }

SIZE DialogTemplateSizeInPixels(const DialogTemplateInfo& info)
{
    const SIZE units = DialogBaseUnits(info);
    // Horizontal units are quarters of the average character width, vertical ones eighths of the
    // height. With base units 6 by 13, a 200 by 100 template gives 300 by 163, as MulDiv rounds
    // 162.5 up.
    return SIZE{MulDiv(info.cx, units.cx, 4), MulDiv(info.cy, units.cy, 8)};
}

// The records' data are views into the given bytes, not copies, so those bytes must outlive the
// records. The records pointer must not be null; error may be.
bool ParseDialogInit(std::span<const BYTE> data, std::vector<DialogInitRecord>* records, std::wstring* error)
{
    std::vector<DialogInitRecord> found;
    std::size_t at = 0;
    while (true) {
        // The position never exceeds the size, so this subtraction cannot wrap. Data that ends
        // exactly after a record still fails, because the closing 0 word is required.
        if (data.size() - at < 2) {
            if (error != nullptr)
                *error = L"the dialog-init data ends without its closing 0 at byte " + std::to_wstring(at);
            return false;
        }
        const WORD id = rt::ReadResourceWord(data.data(), at);
        if (id == 0) {
            break;
        }
        if (data.size() - at < 8) {
            if (error != nullptr) *error = L"a dialog-init record is cut short at byte " + std::to_wstring(at);
            return false;
        }
        const WORD message = rt::ReadResourceWord(data.data(), at + 2);
        const DWORD length = rt::ReadResourceDword(data.data(), at + 4);
        // Records follow each other without padding: one at byte 0 with 3 data bytes has its data
        // at 8 to 10, and the next id is read at 11.
        at += 8;
        // Comparing with what is left, rather than adding the length to the position, avoids
        // overflow on a huge length.
        if (length > data.size() - at) {
            if (error != nullptr) {
                *error = L"the dialog-init record of control " + std::to_wstring(id) + L" claims " +
                         std::to_wstring(length) + L" bytes, " + std::to_wstring(data.size() - at) + L" are left";
            }
            return false;
        }
        found.push_back(DialogInitRecord{id, message, data.subspan(at, length)});
        at += length;
    }
    *records = std::move(found);
    return true;
}

std::vector<DialogInitRecord> DialogInitOf(HINSTANCE instance, LPCWSTR templateName)
{
    // A failed lookup changes the thread's last error; since a missing resource is normal here,
    // the earlier value is put back.
    const DWORD lastError = GetLastError();
    HRSRC resource = FindResourceW(instance, templateName, RT_DLGINIT);
    if (resource == nullptr) {
        SetLastError(lastError);  // most dialogs have none
        return {};
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    std::vector<DialogInitRecord> records;
    std::wstring error;
    if (!ParseDialogInit(std::span<const BYTE>(bytes, SizeofResource(instance, resource)), &records, &error)) {
        dialogs::LogOnce(L"RT_DLGINIT " + ResourceNameText(templateName) + L": " + error);
        return {};
    }
    return records;
}

BOOL ApplyDialogInit(HWND dialog, HINSTANCE instance, LPCWSTR templateName)
{
    BOOL ok = TRUE;
    for (const DialogInitRecord& record : DialogInitOf(instance, templateName)) {
        UINT message = 0;
        switch (record.message) {
        case kDialogInitListAddString:
        case LB_ADDSTRING: message = LB_ADDSTRING; break;
        case kDialogInitComboAddString:
        case CB_ADDSTRING: message = CB_ADDSTRING; break;
        // Other messages, such as those for ActiveX sites, are skipped without affecting the
        // result.
        default: continue;
        }
        HWND control = GetDlgItem(dialog, record.id);
        if (control == nullptr) {
            // A missing control makes the result FALSE, but the remaining records are still
            // applied.
            ok = FALSE;
            continue;
        }
        std::string text(record.data.begin(), record.data.end());
        // Cuts the text at its first NUL; without one, find returns npos and the minimum keeps the
        // whole length.
        text.resize(std::min(text.size(), text.find('\0')));
        const std::wstring wide = utf8::ToWide(text);
        SendMessageW(control, message, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
    return ok;
}

}  // namespace wren
