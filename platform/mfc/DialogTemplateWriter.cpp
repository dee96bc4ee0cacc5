/*
 * Builds a dialog template as a growing byte vector. The constructor writes the header with a
 * control count of zero, and AddControl appends one item and raises that count in place. All
 * fields pass through Word, which stores the low byte first. Adding a control may move the
 * vector's storage, so a pointer from Template must be fetched again afterwards.
 */
#include "platform/mfc/DialogTemplateWriter.h"

#include "platform/text/Utf16.h"

#include <cstring>

namespace wren::mfc {

namespace {

// The style and the extended style, four bytes each, come before the count.
constexpr std::size_t kCountOffset = 8;  // DLGTEMPLATE::cdit

}  // namespace

DialogTemplateWriter::DialogTemplateWriter(DWORD style, DialogUnitsRect rect, const std::wstring& caption,
                                           const std::wstring& face, WORD pointSize, DWORD exStyle)
{
    if (!face.empty()) {
        style |= DS_SETFONT;
    }
    Dword(style);
    Dword(exStyle);
    Word(0);  // no controls yet
    Word(static_cast<WORD>(rect.x));
    Word(static_cast<WORD>(rect.y));
    Word(static_cast<WORD>(rect.cx));
    Word(static_cast<WORD>(rect.cy));
    Word(0);  // no menu
    Word(0);  // the dialog class
    Text(caption);
    // Tests the style and not the face, since a reader of the template expects the font fields
    // whenever DS_SETFONT is set.
    if (style & DS_SETFONT) {
        Word(pointSize);
        Text(face);
    }
}

void DialogTemplateWriter::AddControl(const std::wstring& className, const std::wstring& text, WORD id, DWORD style,
                                      DialogUnitsRect rect, DWORD exStyle)
{
    // Each item must start on a DWORD boundary, and the texts before it can end between two: 26
    // bytes are padded to 28.
    Align(4);
    Dword(style | WS_CHILD | WS_VISIBLE);
    Dword(exStyle);
    Word(static_cast<WORD>(rect.x));
    Word(static_cast<WORD>(rect.y));
    Word(static_cast<WORD>(rect.cx));
    Word(static_cast<WORD>(rect.cy));
    Word(id);
    Text(className);
    Text(text);
    Word(0);  // no creation data
    WORD count = 0;
    std::memcpy(&count, m_bytes.data() + kCountOffset, sizeof count);
    ++count;
    std::memcpy(m_bytes.data() + kCountOffset, &count, sizeof count);
}

void DialogTemplateWriter::Word(WORD value)
{
    m_bytes.push_back(static_cast<BYTE>(value & 0xFF));
    m_bytes.push_back(static_cast<BYTE>(value >> 8));
}

void DialogTemplateWriter::Dword(DWORD value)
{
    Word(static_cast<WORD>(value & 0xFFFF));
    Word(static_cast<WORD>(value >> 16));
}

// Template text is UTF-16: characters beyond the basic plane become surrogate pairs.
void DialogTemplateWriter::Text(const std::wstring& text)
{
    for (const char16_t unit : utf16::FromWide(text)) {
        Word(static_cast<WORD>(unit));
    }
    Word(0);
}

void DialogTemplateWriter::Align(std::size_t boundary)
{
    while (m_bytes.size() % boundary != 0) {
        m_bytes.push_back(0);
    }
}

}  // namespace wren::mfc
