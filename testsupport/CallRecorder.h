#pragma once
// Records the calls a test double receives, for assertions, and holds the HRESULTs a test
// wants particular methods to return. Any thread.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace wren::test {

struct RecordedCall {
    std::wstring method;             // "Interface::Method"
    std::vector<std::wstring> args;  // the in-arguments as text (ArgText)
    std::thread::id thread;          // the thread the call ran on
};

class CallRecorder {
public:
    void Record(std::wstring method, std::vector<std::wstring> args = {});

    std::vector<RecordedCall> Calls() const;
    std::vector<RecordedCall> CallsTo(std::wstring_view method) const;
    std::size_t Count(std::wstring_view method) const;
    std::optional<RecordedCall> Last(std::wstring_view method) const;
    void Clear();

    // The HRESULT a method returns instead of its usual one.
    void SetResult(std::wstring method, HRESULT hr);
    void ClearResult(std::wstring_view method);
    HRESULT ResultFor(std::wstring_view method, HRESULT usual) const;

private:
    mutable std::mutex m_lock;
    std::vector<RecordedCall> m_calls;
    std::map<std::wstring, HRESULT, std::less<>> m_results;
};

// Argument texts for the record. A flag records as "true" or "false", a null text records as "(null)", a null interface as "(null)"
// and any other as "(object)"; a VARIANT as its value's text (or "(vt N)" for other kinds); a
// SAFEARRAY as "(N elements)".
inline constexpr wchar_t kNullText[] = L"(null)";
std::wstring ArgText(const wchar_t* text);
std::wstring FlagText(VARIANT_BOOL flag);  // "true" / "false"
std::wstring ArgText(long long number);
std::wstring ArgText(const VARIANT& value);
std::wstring ArgText(SAFEARRAY* array);
std::wstring ArgText(const IUnknown* object);

// A BSTR copy for an out-parameter; null stays null.
BSTR CopyBstr(const std::optional<std::wstring>& text);

// UTF-8 and wide text; invalid input becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view text);

}  // namespace wren::test
