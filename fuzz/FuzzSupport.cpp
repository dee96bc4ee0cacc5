/*
 * Turns the fuzzer's raw bytes into typed pieces, compares and prints the values the targets get
 * back, and aborts the process when a check fails. The Input readers share one position that moves
 * only forward, so the order of a target's calls defines its input format. The comparison and text
 * helpers keep no state; their results feed conditions and messages of FUZZ_CHECK, which ends in
 * Fail. SetUpProcess has to run before the targets' work, since it sets the registry path and
 * joins the apartment.
 */
#include "FuzzSupport.h"

#include "platform/xml/XmlDom.h"

#include "platform/apartment/Apartment.h"
#include "platform/automation/SafeArray.h"
#include "platform/automation/WideFormat.h"
#include "platform/text/Utf8.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

// At the end the position stays put, so m_position never exceeds m_size; Remaining relies on that
// for its unsigned subtraction.
std::uint8_t Input::Byte() { return m_position < m_size ? m_data[m_position++] : 0; }

std::uint16_t Input::Word()
{
    // Read in a statement of its own because C++ does not fix the order in which the operands of |
    // are evaluated. The low byte comes first: 34 12 gives 0x1234.
    const std::uint16_t low = Byte();
    return static_cast<std::uint16_t>(low | (Byte() << 8));
}

std::uint32_t Input::Dword()
{
    const std::uint32_t low = Word();
    return low | (static_cast<std::uint32_t>(Word()) << 16);
}

Bytes Input::Take(std::size_t count)
{
    // Clamped to what is left, so the result may be shorter than count, or empty.
    const std::size_t n = std::min(count, Remaining());
    Bytes bytes(m_data + m_position, m_data + m_position + n);
    m_position += n;
    return bytes;
}

void Input::Fill(void* target, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(target);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = Byte();
}

std::string_view Input::Until(char separator)
{
    const char* begin = reinterpret_cast<const char*>(m_data) + m_position;
    std::size_t n = 0;
    while (m_position + n < m_size && begin[n] != separator) ++n;
    // Steps over the separator too, and the clamp covers a last piece without one. With "ab;cd"
    // and ';' the first call gives "ab" and moves to 3; the second gives "cd" and stops at 5, not
    // 6.
    m_position = std::min(m_size, m_position + n + 1);
    return std::string_view(begin, n);
}

std::string_view Input::Rest()
{
    // The view points into the fuzzer's buffer and is valid only as long as that buffer is.
    const char* begin = reinterpret_cast<const char*>(m_data) + m_position;
    const std::size_t n = Remaining();
    m_position = m_size;
    return std::string_view(begin, n);
}

std::wstring Wide(std::string_view utf8) { return wren::utf8::ToWide(utf8); }
std::string Narrow(std::wstring_view text) { return wren::utf8::FromWide(text); }

std::string Hex(const void* data, std::size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::string text;
    // At most 64 bytes are printed, two digits each; longer data ends in "...".
    for (std::size_t i = 0; i < size && i < 64; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    if (size > 64) text += "...";
    return text;
}

std::string Describe(const VARIANT& value)
{
    std::string text = "vt=" + std::to_string(value.vt);
    if (value.vt == VT_BSTR) {
        const UINT length = value.bstrVal != nullptr ? SysStringLen(value.bstrVal) : 0;
        text += value.bstrVal == nullptr ? " null" : " '" + Narrow(std::wstring_view(value.bstrVal, length)) + "'";
    } else if ((value.vt & (VT_ARRAY | VT_BYREF)) == 0) {
        // Prints all eight bytes of the value in memory order, including those a shorter type does
        // not use. Arrays and by-reference values hold only a pointer here, so for them the type
        // alone is given.
        text += " " + Hex(&value.llVal, sizeof value.llVal);
    }
    return text;
}

void DumpIfAsked(std::wstring_view text)
{
    const char* path = std::getenv("WREN_FUZZ_DUMP");
    if (path == nullptr || *path == '\0') return;
    // Opening with "wb" truncates, so after several calls the file holds only the last text.
    if (std::FILE* file = std::fopen(path, "wb")) {
        const std::string bytes = Narrow(text);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
}

std::string Difference(std::wstring_view a, std::wstring_view b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    // Up to 300 characters on either side of the difference: at 500 the excerpt covers 200 to 799,
    // at 10 it starts at 0. Since at never exceeds either length, substr cannot throw, even when
    // one text is a prefix of the other.
    const std::size_t from = at > 300 ? at - 300 : 0;
    return "they differ at character " + std::to_string(at) + ":\n" + Narrow(a.substr(from, at - from + 300)) +
           "\n---\n" + Narrow(b.substr(from, at - from + 300));
}

namespace {

bool SameArray(SAFEARRAY* a, SAFEARRAY* b)
{
    if (a == nullptr || b == nullptr) return a == b;
    const UINT dims = SafeArrayGetDim(a);
    if (dims != SafeArrayGetDim(b) || SafeArrayGetElemsize(a) != SafeArrayGetElemsize(b)) return false;
    std::size_t count = 1;
    for (UINT d = 1; d <= dims; ++d) {
        LONG la = 0, ua = 0, lb = 0, ub = 0;
        if (FAILED(SafeArrayGetLBound(a, d, &la)) || FAILED(SafeArrayGetUBound(a, d, &ua)) ||
            FAILED(SafeArrayGetLBound(b, d, &lb)) || FAILED(SafeArrayGetUBound(b, d, &ub))) {
            return false;
        }
        if (la != lb || ua != ub) return false;
        // Widened before the subtraction so extreme bounds do not overflow a 32-bit LONG. An empty
        // dimension, such as 0..-1, makes the count 0.
        count *= static_cast<std::size_t>(static_cast<long long>(ua) - la + 1);
    }
    VARTYPE vta = VT_EMPTY, vtb = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(a, &vta)) || FAILED(SafeArrayGetVartype(b, &vtb)) || vta != vtb) return false;
    if (wren::FixedVariantSize(vta) == 0) return true;  // elements of other kinds are not compared
    void* da = nullptr;
    void* db = nullptr;
    if (FAILED(SafeArrayAccessData(a, &da))) return false;
    if (FAILED(SafeArrayAccessData(b, &db))) {
        // The access lock on a must be released on this path as well.
        static_cast<void>(SafeArrayUnaccessData(a));
        return false;
    }
    const bool same = std::memcmp(da, db, count * SafeArrayGetElemsize(a)) == 0;
    static_cast<void>(SafeArrayUnaccessData(a));
    static_cast<void>(SafeArrayUnaccessData(b));
    return same;
}

}  // namespace

bool SameVariant(const VARIANT& a, const VARIANT& b)
{
    if (a.vt != b.vt) return false;
    if (a.vt == VT_BSTR) {
        // A null BSTR counts as an empty text, so the two compare equal.
        const UINT la = a.bstrVal != nullptr ? SysStringLen(a.bstrVal) : 0;
        const UINT lb = b.bstrVal != nullptr ? SysStringLen(b.bstrVal) : 0;
        return la == lb &&
               std::wmemcmp(a.bstrVal != nullptr ? a.bstrVal : L"", b.bstrVal != nullptr ? b.bstrVal : L"", la) == 0;
    }
    if ((a.vt & VT_ARRAY) != 0 && (a.vt & VT_BYREF) == 0) return SameArray(a.parray, b.parray);
    // These types carry no value, so whatever the union still holds is ignored.
    if (a.vt == VT_EMPTY || a.vt == VT_NULL) return true;
    const std::size_t size = wren::FixedVariantSize(a.vt);
    // With a known size only that many bytes count, so leftovers elsewhere in the union do not
    // matter; otherwise all eight are compared. Being bitwise, this tells 0.0 from -0.0.
    return std::memcmp(&a.llVal, &b.llVal, size != 0 ? size : sizeof a.llVal) == 0;
}

void SetUpProcess()
{
    static bool done = false;
    if (done) return;
    done = true;
    // Activation reads and writes the registry: the target gets a file of its own.
    char folder[] = "/tmp/wren-fuzz-XXXXXX";
    // mkdtemp writes the final name into folder, which is why it is an array and not a pointer to
    // a literal.
    if (mkdtemp(folder) != nullptr) {
        setenv("WREN_REGISTRY", (std::string(folder) + "/registry").c_str(), 1);
    }
    static_cast<void>(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // Formats from data files are checked; their reports would drown libFuzzer's output.
    SetFormatErrorHandler([](const std::wstring&) {});
}

void Fail(const char* file, int line, const char* condition, const std::string& detail)
{
    std::fprintf(stderr, "\n%s:%d: invariant broken: %s\n  %s\n", file, line, condition, detail.c_str());
    // abort need not flush open streams, so the report is pushed out first.
    std::fflush(stderr);
    std::abort();
}

bool UsesUndeclaredPrefix(const std::wstring& text)
{
    constexpr long kUndefinedNamespace = XML_E_PARSE_BASE + 201;  // libxml2's XML_NS_ERR_UNDEFINED_NAMESPACE
    CComPtr<IXMLDOMDocument2> document;
    FUZZ_CHECK(SUCCEEDED(CreateXmlDocument(&document)), "no document");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    static_cast<void>(document->loadXML(CComBSTR(text.c_str()), &loaded));
    if (loaded == VARIANT_TRUE) return false;
    CComPtr<IXMLDOMParseError> error;
    long code = 0;
    // If the error object or its code cannot be had, the answer is false and the caller goes on to
    // its own checks.
    return SUCCEEDED(document->get_parseError(&error)) && error && SUCCEEDED(error->get_errorCode(&code)) &&
           code == kUndefinedNamespace;
}

}  // namespace fuzz
