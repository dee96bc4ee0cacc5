#pragma once
// CString: MFC's string, wide only (every "T" text of the platform is wide). Narrow text given to
// it is UTF-8. Format and AppendFormat go through the platform's checked formatter (FormatWide): a
// directive that does not fit its argument is reported and copied literally instead of reading
// garbage, and a CString may be passed for %s.
//
//   CString text;
//   text.Format(L"%s = %d", name, value);
//
// GetBuffer hands out the characters for writing; ReleaseBuffer(-1) takes the length from the
// terminator written into them, ReleaseBuffer(n) sets it to n.
//
// A value: any thread, one thread at a time per object.

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"
#include "platform/com/WinTypes.h"

#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString(const wchar_t* text) : m_text(text != nullptr ? text : L"") {}
    CString(const wchar_t* text, int length) : m_text(text != nullptr && length > 0 ? std::wstring(text, length) : L"")
    {}
    CString(const char* utf8);
    CString(wchar_t ch, int repeat = 1) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, ch) {}
    CString(std::wstring text) : m_text(std::move(text)) {}
    CString(std::wstring_view text) : m_text(text) {}

    // ---- Access.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    bool IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    const wchar_t* GetString() const { return m_text.c_str(); }
    operator const wchar_t*() const { return m_text.c_str(); }
    const std::wstring& Str() const { return m_text; }
    // Throws CInvalidArgException for an index outside the text.
    wchar_t GetAt(int index) const;
    void SetAt(int index, wchar_t ch);
    wchar_t operator[](int index) const { return GetAt(index); }

    LPWSTR GetBuffer();
    LPWSTR GetBuffer(int minLength);
    LPWSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void Preallocate(int length) { m_text.reserve(length > 0 ? static_cast<std::size_t>(length) : 0); }
    BSTR AllocSysString() const { return SysAllocStringLen(m_text.data(), static_cast<UINT>(m_text.size())); }

    // ---- Assembling.
    CString& operator=(const wchar_t* text);
    CString& operator=(const char* utf8);
    CString& operator=(wchar_t ch);
    CString& operator+=(const CString& text);
    CString& operator+=(const wchar_t* text);
    CString& operator+=(wchar_t ch);
    void Append(const wchar_t* text) { *this += text; }
    void Append(const wchar_t* text, int length);
    void AppendChar(wchar_t ch) { m_text.push_back(ch); }
    template <class... Args>
    void Format(const wchar_t* format, const Args&... args)
    {
        m_text = FormatWide(format, args...);
    }
    template <class... Args>
    void AppendFormat(const wchar_t* format, const Args&... args)
    {
        m_text += FormatWide(format, args...);
    }
    // The format is string resource `formatId` of the resource module (AfxGetResourceHandle).
    template <class... Args>
    void Format(UINT formatId, const Args&... args)
    {
        CString format;
        format.LoadString(formatId);
        m_text = FormatWide(format.GetString(), args...);
    }
    // String resource `id` of the resource module; FALSE (and the text unchanged) when missing.
    BOOL LoadString(UINT id);
    BOOL LoadString(HINSTANCE instance, UINT id);
    void SetString(const wchar_t* text) { *this = text; }
    void SetString(const wchar_t* text, int length) { *this = CString(text, length); }

    // ---- Comparing.
    int Compare(const wchar_t* text) const;
    int CompareNoCase(const wchar_t* text) const;

    // ---- Parts. Counts and starts outside the text are clipped to it.
    CString Left(int count) const;
    CString Right(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString SpanIncluding(const wchar_t* set) const;
    CString SpanExcluding(const wchar_t* set) const;
    // The next token after *start, skipping leading delimiters; *start becomes -1 at the end.
    CString Tokenize(const wchar_t* delimiters, int& start) const;

    // ---- Searching: the index, or -1.
    int Find(wchar_t ch, int start = 0) const;
    int Find(const wchar_t* text, int start = 0) const;
    int ReverseFind(wchar_t ch) const;
    int FindOneOf(const wchar_t* set) const;

    // ---- Changing; the counting ones return how many characters they removed or replaced.
    int Replace(wchar_t oldChar, wchar_t newChar);
    int Replace(const wchar_t* oldText, const wchar_t* newText);
    int Remove(wchar_t ch);
    int Insert(int index, wchar_t ch);
    int Insert(int index, const wchar_t* text);
    int Delete(int index, int count = 1);
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse();
    CString& Trim();
    CString& Trim(wchar_t ch);
    CString& Trim(const wchar_t* set);
    CString& TrimLeft();
    CString& TrimLeft(wchar_t ch);
    CString& TrimLeft(const wchar_t* set);
    CString& TrimRight();
    CString& TrimRight(wchar_t ch);
    CString& TrimRight(const wchar_t* set);

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_text + b.m_text); }
    friend CString operator+(const CString& a, const wchar_t* b)
    {
        return CString(a.m_text + (b != nullptr ? b : L""));
    }
    friend CString operator+(const wchar_t* a, const CString& b)
    {
        return CString((a != nullptr ? std::wstring(a) : std::wstring()) + b.m_text);
    }
    friend CString operator+(const CString& a, wchar_t b) { return CString(a.m_text + b); }
    friend CString operator+(wchar_t a, const CString& b) { return CString(a + b.m_text); }
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CString& a, const CString& b) { return b.m_text < a.m_text; }

private:
    std::wstring m_text;
};

using CStringW = CString;

// A CString is wide text for FormatWide (and so for CString::Format).
inline FormatArgument WrenFormatArgument(const CString& text) { return WrenFormatArgument(text.Str()); }
