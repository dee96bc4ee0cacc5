/*
 * Keeps a thread-safe log of the calls made on test doubles and a table of HRESULTs that tests
 * force on named methods. A double turns its arguments into text with the ArgText overloads, hands
 * them to Record and asks ResultFor what to return; the test reads the log through the query
 * methods. One mutex guards both the log and the table, and the queries return copies, so a result
 * stays valid while other threads go on recording.
 */
#include "testsupport/CallRecorder.h"

#include "platform/text/Utf8.h"

#include <algorithm>
#include <iterator>

namespace wren::test {

void CallRecorder::Record(std::wstring method, std::vector<std::wstring> args)
{
    std::lock_guard guard(m_lock);
    // The thread id is taken here, so Record has to run on the thread of the recorded call itself.
    m_calls.push_back({std::move(method), std::move(args), std::this_thread::get_id()});
}

std::vector<RecordedCall> CallRecorder::Calls() const
{
    std::lock_guard guard(m_lock);
    return m_calls;
}

std::vector<RecordedCall> CallRecorder::CallsTo(std::wstring_view method) const
{
    std::lock_guard guard(m_lock);
    std::vector<RecordedCall> found;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(found),
                 [&](const RecordedCall& c) { return c.method == method; });
    return found;
}

std::size_t CallRecorder::Count(std::wstring_view method) const
{
    std::lock_guard guard(m_lock);
    return static_cast<std::size_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& c) { return c.method == method; }));
}

std::optional<RecordedCall> CallRecorder::Last(std::wstring_view method) const
{
    std::lock_guard guard(m_lock);
    // Searches from the back, so that of several calls to one method the latest is returned.
    for (auto it = m_calls.rbegin(); it != m_calls.rend(); ++it) {
        if (it->method == method) {
            return *it;
        }
    }
    return std::nullopt;
}

void CallRecorder::Clear()
{
    std::lock_guard guard(m_lock);
    // Only the log is emptied; results set with SetResult stay in force.
    m_calls.clear();
}

void CallRecorder::SetResult(std::wstring method, HRESULT hr)
{
    std::lock_guard guard(m_lock);
    m_results[std::move(method)] = hr;
}

void CallRecorder::ClearResult(std::wstring_view method)
{
    std::lock_guard guard(m_lock);
    // A method without a set result is left alone. The map's transparent comparison finds the view
    // without building a string.
    if (auto it = m_results.find(method); it != m_results.end()) {
        m_results.erase(it);
    }
}

HRESULT CallRecorder::ResultFor(std::wstring_view method, HRESULT usual) const
{
    std::lock_guard guard(m_lock);
    const auto it = m_results.find(method);
    return it == m_results.end() ? usual : it->second;
}

std::wstring ArgText(const wchar_t* text) { return text == nullptr ? std::wstring(kNullText) : std::wstring(text); }

std::wstring FlagText(VARIANT_BOOL flag) { return flag ? L"true" : L"false"; }

std::wstring ArgText(long long number) { return std::to_wstring(number); }

std::wstring ArgText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY: return L"";
    case VT_NULL: return kNullText;
    // A null BSTR is told apart from an empty one: the first records as "(null)", the second as an
    // empty text, like VT_EMPTY.
    case VT_BSTR: return value.bstrVal ? BstrToWString(value.bstrVal) : kNullText;
    case VT_BOOL: return FlagText(value.boolVal);
    case VT_I1: return std::to_wstring(value.cVal);
    case VT_UI1: return std::to_wstring(value.bVal);
    case VT_I2: return std::to_wstring(value.iVal);
    case VT_UI2: return std::to_wstring(value.uiVal);
    case VT_I4: return std::to_wstring(value.lVal);
    case VT_UI4: return std::to_wstring(value.ulVal);
    case VT_INT: return std::to_wstring(value.intVal);
    case VT_UINT: return std::to_wstring(value.uintVal);
    case VT_I8: return std::to_wstring(value.llVal);
    case VT_UI8: return std::to_wstring(value.ullVal);
    case VT_R4: return std::to_wstring(value.fltVal);
    case VT_R8: return std::to_wstring(value.dblVal);
    // By-reference kinds end here too, as their vt carries an extra flag. A VT_UNKNOWN value,
    // number 13, records as "(vt 13)".
    default: return L"(vt " + std::to_wstring(value.vt) + L")";
    }
}

std::wstring ArgText(SAFEARRAY* array)
{
    if (array == nullptr) {
        return kNullText;
    }
    LONG lower = 0, upper = -1;
    if (SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetLBound(array, 1, &lower)) ||
        FAILED(SafeArrayGetUBound(array, 1, &upper))) {
        return L"(array)";
    }
    // Both bounds are inclusive: 0 to 2 gives 3 elements, the empty 0 to -1 gives 0. Widening
    // before the subtraction keeps extreme bounds from overflowing LONG.
    return L"(" + std::to_wstring(static_cast<long long>(upper) - lower + 1) + L" elements)";
}

std::wstring ArgText(const IUnknown* object) { return object == nullptr ? kNullText : L"(object)"; }

BSTR CopyBstr(const std::optional<std::wstring>& text)
{
    // An empty text gives an allocated BSTR of length 0, no text gives null. The caller owns the
    // result and frees it with SysFreeString.
    return text ? SysAllocStringLen(text->data(), static_cast<UINT>(text->size())) : nullptr;
}

std::string ToUtf8(std::wstring_view text) { return wren::utf8::FromWide(text); }

// Decodes one sequence per round: the lead byte gives the length and the first bits, each
// continuation byte adds six more. E2 82 AC starts as 2, becomes 0x82 and then 0x20AC, the euro
// sign.
std::wstring FromUtf8(std::string_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            // The smallest value that needs this length; anything below it is an overlong form,
            // such as C0 80 for zero, and is refused further down.
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            minimum = 0x10000;
        }
        // A length still 0 means the byte cannot start a sequence. The size test keeps the loop
        // from reading past a sequence cut off at the end.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        valid = valid && c >= minimum && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
        if (!valid) {
            out += L'\uFFFD';
            // Only one byte is skipped, so that a good character after a broken lead survives: C3
            // 41 gives U+FFFD and "A".
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(c);
        i += length;
    }
    return out;
}

}  // namespace wren::test
