/*
 * Helper functions for files, SAFEARRAYs, strings and GUIDs that share no changing state. Wide
 * characters are treated as whole code points, so a value above 0xFFFF is split into two
 * surrogates wherever UTF-16 units are needed. The functions that build a SAFEARRAY set the
 * caller's pointer to null first and fill it only once the array is complete; from then on the
 * caller owns it, as it does a returned BSTR.
 */
#include "DtmLib/util/util.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/text/Utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <map>

namespace DtmLib {

namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes the low byte first whatever the machine's own byte order: 0x20AC becomes AC 20.
void AppendUtf16Le(std::string& out, char16_t unit)
{
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
}

}  // namespace

bool ReadFileToString(const std::wstring& path, std::wstring& text)
{
    const std::string narrowPath = wren::utf8::FromWide(path);
    struct stat status {};
    std::ifstream file;
    // The file is examined before it is opened, so a directory, a pipe or a file above the limit
    // is never opened; one of exactly kMaxDataFileBytes is accepted.
    if (::stat(narrowPath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        static_cast<std::uintmax_t>(status.st_size) <= kMaxDataFileBytes) {
        file.open(narrowPath, std::ios::binary);
    }
    // Reached both when the checks turned the file down and when opening it failed; text keeps its
    // former value.
    if (!file.is_open()) {
        DTM_LOG_ERROR(L"DtmLib::ReadFileToString : Requested file is missing to read, from the physical path = " +
                      path);
        return false;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Passing c_str() ends the text at the first zero byte: the bytes 'A', 'B', 0, 'C' give "AB".
    text = wren::utf8::ToWide(std::string_view(bytes.c_str()));
    return true;
}

bool WriteStringToFile(const std::wstring& path, const std::wstring& text)
{
    std::string utf16;
    utf16.reserve(text.size() * 2);
    for (const wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // For U+1F600 the offset is 0xF600: its upper bits, 0x3D, give 0xD83D and its lower
            // ten, 0x200, give 0xDE00.
            AppendUtf16Le(utf16, static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            AppendUtf16Le(utf16, static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // Values beyond Unicode's range become the replacement character; a lone surrogate is
            // passed on as it is.
            AppendUtf16Le(utf16, static_cast<char16_t>(c > 0x10FFFF ? kReplacementCharacter : c));
        }
    }
    const std::size_t count = std::min(text.size(), utf16.size());

    const int fd = ::open(wren::utf8::FromWide(path).c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < count) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped; a
        // call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, utf16.data() + written, count - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    // close can report a write error that was held back until then, so its result counts towards
    // success.
    const bool closed = ::close(fd) == 0;
    return written == count && closed;
}

// Appends to bytes instead of replacing them, so a caller can gather several arrays in one vector.
// An empty array adds nothing and still succeeds.
bool SafeArrayToVector(SAFEARRAY* array, std::vector<unsigned char>& bytes)
{
    if (array == nullptr || array->cDims == 0) {
        return false;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        return false;
    }
    const auto* first = static_cast<const unsigned char*>(data);
    if (first != nullptr) {
        bytes.insert(bytes.end(), first, first + array->rgsabound[0].cElements);
    }
    // Releases the lock that SafeArrayAccessData took; an array that stays locked cannot be
    // destroyed.
    static_cast<void>(SafeArrayUnaccessData(array));
    return true;
}

bool VectorToSafeArray(const std::vector<unsigned char>& bytes, SAFEARRAY** array)
{
    if (array == nullptr) {
        return false;
    }
    *array = nullptr;
    SAFEARRAY* created = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (created == nullptr) {
        return false;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(created, &data))) {
        // The caller has not received the array yet, so it must be destroyed here.
        static_cast<void>(SafeArrayDestroy(created));
        return false;
    }
    // data() of an empty vector may be null, which memcpy does not permit even for a length of 0.
    if (!bytes.empty()) {
        std::memcpy(data, bytes.data(), bytes.size());
    }
    static_cast<void>(SafeArrayUnaccessData(created));
    *array = created;
    return true;
}

void AppendBytes(std::vector<unsigned char>& target, const std::vector<unsigned char>& source)
{
    target.insert(target.end(), source.begin(), source.end());
}

HRESULT StringListToSafeArray(const std::list<std::wstring>& strings, SAFEARRAY** array)
{
    if (array == nullptr) {
        return E_POINTER;
    }
    *array = nullptr;
    SAFEARRAY* created = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(strings.size()));
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    LONG index = 0;
    for (const std::wstring& text : strings) {
        // Allocated by length, so zero characters inside a text are kept.
        BSTR element = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (element == nullptr) {
            // Destroying the array also frees the strings already put into it.
            static_cast<void>(SafeArrayDestroy(created));
            // This failure is thrown as _com_error, while the others in this function come back as
            // an HRESULT, so callers must be ready for both.
            _com_issue_error(E_OUTOFMEMORY);
        }
        // The array stores its own copy of the string, so the local one is freed whether or not
        // the call succeeded.
        const HRESULT hr = SafeArrayPutElement(created, &index, element);
        SysFreeString(element);
        if (FAILED(hr)) {
            static_cast<void>(SafeArrayDestroy(created));
            return hr;
        }
        ++index;
    }
    *array = created;
    return S_OK;
}

int SafeArrayToUpperStringVector(SAFEARRAY* array, std::vector<std::wstring>& strings)
{
    VARTYPE type = VT_EMPTY;
    // SafeArrayGetElement below writes into a BSTR variable, so an array with another element type
    // has to be turned away first.
    if (array == nullptr || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &type)) ||
        type != VT_BSTR) {
        return 0;
    }
    LONG lower = 0;
    LONG upper = 0;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
        return 0;
    }
    const int count = upper - lower;
    for (LONG index = lower; index < upper; ++index) {
        BSTR element = nullptr;
        if (FAILED(SafeArrayGetElement(array, &index, &element))) {
            continue;
        }
        std::wstring text = wren::BstrToWString(element);
        // SafeArrayGetElement returned a copy, which belongs to this function.
        SysFreeString(element);
        for (wchar_t& c : text) {
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        }
        strings.push_back(std::move(text));
    }
    return count;
}

// Copies up to the first zero character; the caller frees the result with SysFreeString.
BSTR WStringToBSTR(const std::wstring& text) { return SysAllocString(text.c_str()); }

// Keeps just the low byte of each UTF-16 unit, which is neither UTF-8 nor reversible: 'A' stays
// 0x41, U+20AC becomes 0xAC, and U+1F600 (0xD83D, 0xDE00) becomes the bytes 0x3D and 0x00.
std::string RewriteNarrowString(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t w : text) {
        // A character beyond the basic plane is two UTF-16 code units.
        const auto c = static_cast<char32_t>(w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            narrow.push_back(static_cast<char>((0xD800 + ((c - 0x10000) >> 10)) & 0xFF));
            narrow.push_back(static_cast<char>((0xDC00 + ((c - 0x10000) & 0x3FF)) & 0xFF));
        } else {
            narrow.push_back(static_cast<char>(c & 0xFF));
        }
    }
    return narrow;
}

std::wstring Trim(const std::wstring& text)
{
    const auto isSpace = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    // base() points just past the last character that is no space: "  ab " gives first at 2 and
    // last at 4. In a text of spaces alone first is the end and last the beginning, so the test
    // below yields an empty string.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::wstring(first, last) : std::wstring();
}

bool Contains(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Judges one character without its place in a number, so '-' and '.' pass anywhere, while '+' and
// an exponent's 'e' count as non-numeric.
bool IsNonNumericChar(int character)
{
    return !((character >= '0' && character <= '9') || character == '.' || character == '-');
}

std::wstring GetFdtDataType(const std::wstring& typeName)
{
    static const std::map<std::wstring, std::wstring> kFdtTypes = {
        {L"Bit", L"byte"},
        {L"Bool", L"byte"},
        {L"Byte", L"byte"},
        {L"UInt8", L"byte"},
        {L"Int16", L"int"},
        {L"UInt16", L"int"},
        {L"Int24", L"int"},
        {L"UInt24", L"int"},
        {L"Int32", L"int"},
        {L"UInt32", L"int"},
        {L"Float", L"float"},
        {L"String", L"ascii"},
        {L"Time_Value", L"time"},
        {L"Time", L"time"},
        {L"Duration", L"time"},
        {L"PackedAscii", L"packedAscii"},
        {L"DATE", L"date"},
        {L"BitString8", L"bitString"},
        {L"BitString16", L"bitString"},
        {L"BitString32", L"bitString"},
        {L"BitString64", L"bitString"},
        {L"Date_Time", L"date"},
    };
    const auto found = kFdtTypes.find(typeName);
    // Names are matched with their letter case, and one that is not listed counts as an integer:
    // "Bool" gives "byte" but "bool" gives "int".
    return found != kFdtTypes.end() ? found->second : std::wstring(L"int");
}

CString GuidToString(const GUID& guid) { return CString(::GuidToString(guid, false)); }

std::wstring GuidToWString(const GUID& guid) { return ::GuidToString(guid, false); }

std::wstring CreateGuidString()
{
    GUID guid{};
    static_cast<void>(CoCreateGuid(&guid));
    return GuidToWString(guid);
}

CString CreateGuidCString() { return CString(CreateGuidString()); }

_bstr_t CreateGuidBstr() { return _bstr_t(CreateGuidString().c_str()); }

// Recognises an invoke id by its first and third groups, with or without braces:
// "{85858585-1-9999-2}" splits into four groups and is accepted, whereas "85858585-1-9999" has
// only three and is not.
bool IsDtmOwnHostInvokeId(const wchar_t* invokeId)
{
    DTM_SCOPE_TRACE("DtmLib::IsDtmOwnHostInvokeId");
    static constexpr std::wstring_view kOwnFirstGroup = L"85858585";
    static constexpr std::wstring_view kOwnThirdGroup = L"9999";
    if (invokeId == nullptr) {
        return false;
    }
    std::wstring_view text(invokeId);
    while (!text.empty() && (text.front() == L'{' || text.front() == L'}')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == L'{' || text.back() == L'}')) text.remove_suffix(1);

    // The tokens are views into the caller's string, so nothing is copied and they must not
    // outlive it.
    std::vector<std::wstring_view> tokens;
    while (!text.empty()) {
        const std::size_t dash = text.find(L'-');
        const std::wstring_view token = text.substr(0, dash);
        // Empty groups are skipped, so a doubled dash does not shift the positions compared below.
        if (!token.empty()) tokens.push_back(token);
        if (dash == std::wstring_view::npos) break;
        text.remove_prefix(dash + 1);
    }
    // The size is tested first, which keeps tokens[0] and tokens[2] in range for short or empty
    // ids.
    return tokens.size() > 3 && tokens[0] == kOwnFirstGroup && tokens[2] == kOwnThirdGroup;
}

}  // namespace DtmLib
