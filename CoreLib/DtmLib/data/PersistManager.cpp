/*
 * Moves one named value per call between the caller's variant and the property bag or stream the
 * adapter was built on. In a stream, Write puts down the name record and then the value record,
 * and Read takes them back in that order, comparing the stored name before it touches the value.
 * The helpers peek at a record's type word and go back to its start, so that the decoder, or the
 * code that words a failure, sees the whole record. A failed HRESULT runs to the end of Write or
 * Read, where it is logged and thrown.
 */
#include "DtmLib/data/PersistManager.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/persist/VariantStream.h"
#include "platform/text/Utf8.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace DtmLib {

namespace {

// A variant record opens with its VARTYPE, two bytes with the low byte first.
constexpr ULONG kTypeWordBytes = 2;
constexpr char kWriteFailed[] = "Write Failed";
constexpr char kReadFailed[] = "Read Failed";

// Where the stream stands, and going back there.
[[nodiscard]] HRESULT TellPosition(IStream* stream, ULARGE_INTEGER* position)
{
    // A move of zero bytes from the current position changes nothing and only reports where the
    // stream stands.
    return stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, position);
}

void SeekTo(IStream* stream, const ULARGE_INTEGER& position)
{
    LARGE_INTEGER target{};
    // Seek reports positions unsigned but takes its target as a signed offset, hence the
    // conversion.
    target.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    stream->Seek(target, STREAM_SEEK_SET, nullptr);
}

// Reads one variant of any type except an object. The type word is looked at first: a value
// that holds an object is refused with the stream left at the start of the variant, and nothing
// is created. Failures leave *value empty.
[[nodiscard]] HRESULT ReadPlainVariant(IStream* stream, VARIANT* value, ULONG maxTextBytes = kMaxStringRecordBytes)
{
    // Cleared before the stream is touched, so that the early returns below leave the caller an
    // empty value and no old content.
    HRESULT hr = VariantClear(value);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER start{};
    hr = TellPosition(stream, &start);
    if (FAILED(hr)) return hr;
    BYTE typeBytes[kTypeWordBytes] = {};
    ULONG read = 0;
    hr = stream->Read(typeBytes, kTypeWordBytes, &read);
    if (FAILED(hr)) return hr;
    // Going back comes before the length check, so a record cut short also leaves the stream at
    // its start, where the caller looks again to describe the failure.
    SeekTo(stream, start);
    // A stream at its end may answer S_FALSE, or S_OK with fewer bytes than asked for; both count
    // as cut short.
    if (hr == S_FALSE || read < kTypeWordBytes) return E_FAIL;
    // The bytes 08 00 give 8, VT_BSTR; 0D 00 give 13, VT_UNKNOWN, which is refused on the next
    // line before the decoder runs.
    const auto vt = static_cast<VARTYPE>(typeBytes[0] | (typeBytes[1] << 8));
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return kPersistObjectRefused;
    return ReadVariantFromStream(stream, value, maxTextBytes);
}

// The value's text for a message, shortened.
std::wstring Shown(const VARIANT& value)
{
    constexpr std::size_t kShownCharacters = 40;
    if (value.vt == VT_EMPTY) return {};  // "holds nothing" says it all
    _variant_t text;
    // Converts into a separate variant, so the caller's value keeps its type. A value with no text
    // form adds nothing to the message.
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    std::wstring shown(text.bstrVal, SysStringLen(text.bstrVal));
    // A text of 41 characters shows its first 40 and "..."; one of exactly 40 shows whole.
    if (shown.size() > kShownCharacters) shown = shown.substr(0, kShownCharacters) + L"...";
    return L" (\"" + shown + L"\")";
}

std::wstring KindOf(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: return L"nothing";
    case VT_BSTR: return L"text";
    case VT_BOOL: return L"a truth value";
    case VT_R4:
    case VT_R8: return L"a real number";
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT: return L"a whole number";
    // Other types appear by number: a VT_DATE reads "a value of type 7".
    default: return L"a value of type " + std::to_wstring(vt);
    }
}

// Why the name of the pair at the stream's position cannot be read.
std::wstring UnreadableName(IStream* stream, const std::wstring& name)
{
    ULARGE_INTEGER start{};
    BYTE typeBytes[kTypeWordBytes] = {};
    ULONG read = 0;
    if (SUCCEEDED(TellPosition(stream, &start)) && SUCCEEDED(stream->Read(typeBytes, kTypeWordBytes, &read))) {
        SeekTo(stream, start);
        const auto vt = static_cast<VARTYPE>(typeBytes[0] | (typeBytes[1] << 8));
        // Only a complete type word can prove that something other than a name lies here; a
        // shorter one falls through to the description below.
        if (read == kTypeWordBytes && vt != VT_BSTR) {
            return L"the stream holds no name where the value " + name + L" belongs: it is not a state this DTM saved";
        }
    }
    const std::wstring why = DescribeUnreadableVariant(stream);
    // Compares with the exact wording of DescribeUnreadableVariant. If that wording changes, the
    // message falls back to the general form below.
    if (why == L"the stream ends before it") return L"the stream ends before the value " + name + L" (cut short)";
    return L"the name of the value " + name + L": " + why;
}

}  // namespace

// The base class holds narrow text only, so what() stays fixed and the wide reason is kept beside
// it.
PersistReadError::PersistReadError(std::wstring reason) : std::runtime_error(kReadFailed), m_reason(std::move(reason))
{}

void ThrowWrongType(const wchar_t* name, const VARIANT& value, const wchar_t* wanted)
{
    // With the text "abc" where L"a number" is wanted, the reason ends: holds text ("abc") where a
    // number belongs. An empty value reads "holds nothing where a number belongs".
    throw PersistReadError(L"the value " + std::wstring(name) + L" holds " + KindOf(value.vt) + Shown(value) +
                           L" where " + wanted + L" belongs");
}

// Neither constructor sets both a bag and a stream, so at most one of the two branches in Write
// and Read runs.
PersistManager::PersistManager(IPropertyBag* propertyBag, IErrorLog* errorLog)
    : m_propertyBag(propertyBag), m_errorLog(errorLog)
{}

PersistManager::PersistManager(IStream* stream) : m_stream(stream) {}

PersistManager::~PersistManager() = default;

long PersistManager::Write(_bstr_t name, CComVariant& value)
{
    // S_FALSE is a success code: without a bag or stream it passes the FAILED check below and
    // reaches the caller.
    HRESULT hr = S_FALSE;
    if (m_propertyBag) {
        hr = m_propertyBag->Write(name, &value);
    }
    if (m_stream) {
        // A plain VARIANT has no destructor. A CComVariant here would free the string that name
        // still owns.
        VARIANT key;
        VariantInit(&key);
        key.vt = VT_BSTR;
        key.bstrVal = name.GetBSTR();  // borrowed: not cleared
        hr = WriteVariantToStream(m_stream, key);
        // The value follows only a name that was written; otherwise hr keeps the failure of the
        // name.
        if (SUCCEEDED(hr)) hr = WriteVariantToStream(m_stream, value);
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR("PersistManager::Write HR = " + Decimal(hr) + " Name " +
                      wren::utf8::FromWide(std::wstring(name.View())));
        throw std::runtime_error(kWriteFailed);
    }
    return hr;
}

long PersistManager::Read(_bstr_t name, CComVariant& value, ULONG maxTextBytes)
{
    const std::wstring asked(name.View());
    HRESULT hr = S_FALSE;
    std::wstring reason;
    if (m_propertyBag) {
        hr = m_propertyBag->Read(name, &value, nullptr);
        if (FAILED(hr)) reason = L"the property bag has no readable value " + asked;
    }
    if (m_stream) {
        ULARGE_INTEGER pairStart{};
        hr = TellPosition(m_stream, &pairStart);
        CComVariant key;
        // The name is read with the default text limit; maxTextBytes bounds the value alone.
        if (SUCCEEDED(hr)) hr = ReadPlainVariant(m_stream, &key);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("PersistManager::Read from stream failed for key");
            reason = UnreadableName(m_stream, asked);
        } else {
            _variant_t keyText;
            // Converted into a second variant, so key.vt still tells what was stored: a number 5
            // is compared as "5", and if that does not match, the reason says that no name was
            // there.
            const HRESULT converted = VariantChangeType(&keyText, &key, 0, VT_BSTR);
            if (FAILED(converted)) _com_issue_error(converted);
            // A pair of another name (a stream written in another order) would put its value
            // into the wrong field: refused, with the stream back at the pair and value as it was.
            const std::wstring_view stored(keyText.bstrVal, SysStringLen(keyText.bstrVal));
            if (stored != name.View()) {
                SeekTo(m_stream, pairStart);
                DTM_LOG_ERROR("PersistManager::Read stored name " + wren::utf8::FromWide(std::wstring(stored)) +
                              " is not the name asked for " + wren::utf8::FromWide(asked));
                throw PersistReadError(key.vt == VT_BSTR
                                           ? L"the stream holds the value " + std::wstring(stored) + L" where " +
                                                 asked + L" belongs: it is not a state this DTM saved"
                                           : L"the stream holds no name where the value " + asked +
                                                 L" belongs: it is not a state this DTM saved");
            }
            hr = ReadPlainVariant(m_stream, &value, maxTextBytes);
            if (FAILED(hr)) {
                DTM_LOG_ERROR("PersistManager::Read from stream failed for value");
                // Takes the same limit as the read, so that a text refused for its length is
                // judged by the same bound.
                reason = L"the value " + asked + L": " + DescribeUnreadableVariant(m_stream, maxTextBytes);
            }
        }
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR("PersistManager::Read HR = " + Decimal(hr));
        // Reached when the name or the value could not be read. The throw for a differing name
        // leaves earlier and so spares the caller's value.
        VariantClear(&value);
        throw PersistReadError(reason.empty() ? L"the value " + asked + L" cannot be read" : reason);
    }
    return hr;
}

}  // namespace DtmLib
