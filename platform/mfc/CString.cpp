/*
 * Implements the text class on one std::wstring whose size, not a terminator, sets the length.
 * Positions and counts arrive as int; the cutting and editing methods clip them to the text, the
 * searches answer -1, and single-character access throws. Null text pointers are treated as empty
 * text or ignored. Between GetBuffer and ReleaseBuffer the length may include padding, so other
 * methods should wait until ReleaseBuffer has set it.
 */
#include "platform/mfc/CString.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfc/ModuleState.h"
#include "platform/resources/Resources.h"
#include "platform/text/Utf8.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace {

// Brings value into 0..limit: with limit 5, -3 gives 0 and 9 gives 5.
std::size_t Clip(int value, std::size_t limit)
{
    return value <= 0 ? 0 : std::min(static_cast<std::size_t>(value), limit);
}

// wcschr also finds the terminator of set, so a null character inside the text is excluded first.
// A null set contains nothing.
bool InSet(const wchar_t* set, wchar_t ch) { return set != nullptr && ch != L'\0' && std::wcschr(set, ch) != nullptr; }

int Count(std::size_t n) { return static_cast<int>(n); }

}  // namespace

CString::CString(const char* utf8) : m_text(utf8 != nullptr ? wren::utf8::ToWide(utf8) : L"") {}

wchar_t CString::GetAt(int index) const
{
    // The index of the terminator, equal to the length, is refused too.
    if (index < 0 || index >= GetLength()) {
        AfxThrowInvalidArgException();
    }
    return m_text[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch)
{
    if (index < 0 || index >= GetLength()) {
        AfxThrowInvalidArgException();
    }
    m_text[static_cast<std::size_t>(index)] = ch;
}

LPWSTR CString::GetBuffer() { return m_text.data(); }

// Only grows the text, padding it with null characters. "ab" with minLength 10 has length 10 until
// ReleaseBuffer; if "abcd" and a terminator are written, ReleaseBuffer() brings it to 4.
LPWSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength()) {
        m_text.resize(static_cast<std::size_t>(minLength));
    }
    return m_text.data();
}

LPWSTR CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0) {
        // The search stops at the current size, so a buffer filled without a terminator keeps its
        // full length.
        newLength = Count(::wcsnlen(m_text.c_str(), m_text.size()));
    }
    // A newLength beyond the buffer is cut to it, so this step cannot lengthen the text.
    m_text.resize(Clip(newLength, m_text.size()));
}

CString& CString::operator=(const wchar_t* text)
{
    m_text = text != nullptr ? text : L"";
    return *this;
}

CString& CString::operator=(const char* utf8)
{
    m_text = utf8 != nullptr ? wren::utf8::ToWide(utf8) : L"";
    return *this;
}

CString& CString::operator=(wchar_t ch)
{
    m_text.assign(1, ch);
    return *this;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(const wchar_t* text)
{
    if (text != nullptr) {
        m_text += text;
    }
    return *this;
}

CString& CString::operator+=(wchar_t ch)
{
    m_text.push_back(ch);
    return *this;
}

// Takes exactly length characters without stopping at a terminator, so the caller must have that
// many readable.
void CString::Append(const wchar_t* text, int length)
{
    if (text != nullptr && length > 0) {
        m_text.append(text, static_cast<std::size_t>(length));
    }
}

BOOL CString::LoadString(UINT id) { return LoadString(AfxGetResourceHandle(), id); }

BOOL CString::LoadString(HINSTANCE instance, UINT id)
{
    const wchar_t* text = nullptr;
    // With a buffer size of 0, LoadStringW stores a pointer to the resource's own characters in
    // text instead of copying. They need not end in a terminator, so the returned length is what
    // counts.
    const int length = LoadStringW(instance, id, reinterpret_cast<LPWSTR>(&text), 0);
    // An empty string resource gives FALSE as well.
    if (length <= 0 || text == nullptr) {
        return FALSE;
    }
    m_text.assign(text, static_cast<std::size_t>(length));
    return TRUE;
}

int CString::Compare(const wchar_t* text) const
{
    const int result = m_text.compare(text != nullptr ? text : L"");
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* text) const
{
    const wchar_t* other = text != nullptr ? text : L"";
    for (std::size_t i = 0;; ++i) {
        // Past its end the text counts as a null character, so a shorter text sorts first: "ab"
        // against "ABC" compares 0 with 'c' at index 2 and gives -1. The loop cannot run past the
        // end of other, because a null there either differs or ends the comparison.
        const wint_t a = std::towlower(i < m_text.size() ? m_text[i] : L'\0');
        const wint_t b = std::towlower(other[i]);
        if (a != b) {
            return a < b ? -1 : 1;
        }
        if (a == L'\0') {
            return 0;
        }
    }
}

CString CString::Left(int count) const { return CString(m_text.substr(0, Clip(count, m_text.size()))); }

CString CString::Right(int count) const
{
    const std::size_t n = Clip(count, m_text.size());
    return CString(m_text.substr(m_text.size() - n));
}

// The whole length is passed as count, and the two-argument form cuts it to what is left.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // For "hello", Mid(3, 9) starts at 3 and the count is cut to 2, giving "lo". A negative first
    // becomes 0 without shortening count.
    const std::size_t start = Clip(first, m_text.size());
    return CString(m_text.substr(start, Clip(count, m_text.size() - start)));
}

CString CString::SpanIncluding(const wchar_t* set) const
{
    std::size_t n = 0;
    while (n < m_text.size() && InSet(set, m_text[n])) {
        ++n;
    }
    return Left(Count(n));
}

// With a null set nothing stops the scan, and the whole text is returned.
CString CString::SpanExcluding(const wchar_t* set) const
{
    std::size_t n = 0;
    while (n < m_text.size() && !InSet(set, m_text[n])) {
        ++n;
    }
    return Left(Count(n));
}

// For "a,,b" with "," the first call returns "a" and sets start to 2. The second skips the comma
// there, returns "b" and sets start to 5, and the third finds nothing and sets -1. Empty tokens
// are thus not returned, and a caller should test start after each call, before it uses the token.
CString CString::Tokenize(const wchar_t* delimiters, int& start) const
{
    if (start < 0) {
        return CString();
    }
    std::size_t from = static_cast<std::size_t>(start);
    while (from < m_text.size() && InSet(delimiters, m_text[from])) {
        ++from;
    }
    if (from >= m_text.size()) {
        start = -1;
        return CString();
    }
    std::size_t to = from;
    while (to < m_text.size() && !InSet(delimiters, m_text[to])) {
        ++to;
    }
    // Steps over the delimiter that ended the token. After a token at the very end this is the
    // length plus 1, still not negative, so the last token is not mistaken for the end.
    start = Count(std::min(to + 1, m_text.size() + 1));
    return CString(m_text.substr(from, to - from));
}

int CString::Find(wchar_t ch, int start) const
{
    // start may equal the length; an empty search text is then found there, while a character is
    // not.
    if (start < 0 || start > GetLength()) {
        return -1;
    }
    const std::size_t at = m_text.find(ch, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : Count(at);
}

int CString::Find(const wchar_t* text, int start) const
{
    if (text == nullptr || start < 0 || start > GetLength()) {
        return -1;
    }
    const std::size_t at = m_text.find(text, static_cast<std::size_t>(start));
    return at == std::wstring::npos ? -1 : Count(at);
}

int CString::ReverseFind(wchar_t ch) const
{
    const std::size_t at = m_text.rfind(ch);
    return at == std::wstring::npos ? -1 : Count(at);
}

int CString::FindOneOf(const wchar_t* set) const
{
    for (std::size_t i = 0; i < m_text.size(); ++i) {
        if (InSet(set, m_text[i])) {
            return Count(i);
        }
    }
    return -1;
}

int CString::Replace(wchar_t oldChar, wchar_t newChar)
{
    int count = 0;
    for (wchar_t& ch : m_text) {
        if (ch == oldChar) {
            ch = newChar;
            ++count;
        }
    }
    return count;
}

// Returns the number of occurrences replaced, not of characters.
int CString::Replace(const wchar_t* oldText, const wchar_t* newText)
{
    // An empty oldText would match at the same place forever, because the search advances by its
    // length.
    if (oldText == nullptr || *oldText == L'\0') {
        return 0;
    }
    const std::wstring from(oldText);
    const std::wstring to(newText != nullptr ? newText : L"");
    int count = 0;
    std::wstring result;
    std::size_t at = 0;
    // The search goes on behind each hit in the old text, so inserted text is not searched again:
    // "aaa" with "aa" replaced by "a" gives "aa" and a count of 1.
    for (std::size_t hit; (hit = m_text.find(from, at)) != std::wstring::npos; at = hit + from.size()) {
        result.append(m_text, at, hit - at).append(to);
        ++count;
    }
    result.append(m_text, at, std::wstring::npos);
    m_text = std::move(result);
    return count;
}

int CString::Remove(wchar_t ch)
{
    const std::size_t before = m_text.size();
    // std::remove only moves the kept characters to the front; erase then drops the leftover tail.
    m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
    return Count(before - m_text.size());
}

// An index beyond the end appends, and a negative one inserts at the front. The result is the new
// length.
int CString::Insert(int index, wchar_t ch)
{
    m_text.insert(Clip(index, m_text.size()), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const wchar_t* text)
{
    if (text != nullptr) {
        m_text.insert(Clip(index, m_text.size()), text);
    }
    return GetLength();
}

// Returns the length that remains, not the number of characters deleted.
int CString::Delete(int index, int count)
{
    const std::size_t start = Clip(index, m_text.size());
    m_text.erase(start, Clip(count, m_text.size() - start));
    return GetLength();
}

CString& CString::MakeUpper()
{
    // Maps one character to one character by the current C locale, so the length stays the same.
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), [](wchar_t c) { return std::towupper(c); });
    return *this;
}

CString& CString::MakeLower()
{
    std::transform(m_text.begin(), m_text.end(), m_text.begin(), [](wchar_t c) { return std::towlower(c); });
    return *this;
}

CString& CString::MakeReverse()
{
    std::reverse(m_text.begin(), m_text.end());
    return *this;
}

// With the right end cut first, TrimLeft has fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::TrimLeft()
{
    std::size_t n = 0;
    while (n < m_text.size() && std::iswspace(m_text[n])) {
        ++n;
    }
    // One erase after counting moves the rest of the text only once.
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimLeft(wchar_t ch)
{
    // Makes a terminated one-character set, so the overload for sets does the work.
    const wchar_t set[] = {ch, L'\0'};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const wchar_t* set)
{
    std::size_t n = 0;
    while (n < m_text.size() && InSet(set, m_text[n])) {
        ++n;
    }
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimRight()
{
    while (!m_text.empty() && std::iswspace(m_text.back())) {
        m_text.pop_back();
    }
    return *this;
}

CString& CString::TrimRight(wchar_t ch)
{
    const wchar_t set[] = {ch, L'\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(const wchar_t* set)
{
    // The test for empty comes first because back() is not allowed on an empty string.
    while (!m_text.empty() && InSet(set, m_text.back())) {
        m_text.pop_back();
    }
    return *this;
}
