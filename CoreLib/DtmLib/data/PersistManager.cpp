#include "DtmLib/data/PersistManager.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/persist/VariantStream.h"
#include "platform/text/Utf8.h"

#include <stdexcept>
#include <string>

namespace DtmLib {

namespace {

constexpr ULONG kTypeWordBytes = 2;
constexpr char kWriteFailed[] = "Write Failed";
constexpr char kReadFailed[] = "Read Failed";

// Where the stream stands, and going back there.
[[nodiscard]] HRESULT TellPosition(IStream* stream, ULARGE_INTEGER* position)
{
    return stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, position);
}

void SeekTo(IStream* stream, const ULARGE_INTEGER& position)
{
    LARGE_INTEGER target{};
    target.QuadPart = static_cast<LONGLONG>(position.QuadPart);
    stream->Seek(target, STREAM_SEEK_SET, nullptr);
}

// Reads one variant of any type except an object. The type word is looked at first: a value
// that holds an object is refused with the stream left at the start of the variant, and nothing
// is created. Failures leave *value empty.
[[nodiscard]] HRESULT ReadPlainVariant(IStream* stream, VARIANT* value)
{
    HRESULT hr = VariantClear(value);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER start{};
    hr = TellPosition(stream, &start);
    if (FAILED(hr)) return hr;
    BYTE typeBytes[kTypeWordBytes] = {};
    ULONG read = 0;
    hr = stream->Read(typeBytes, kTypeWordBytes, &read);
    if (FAILED(hr)) return hr;
    SeekTo(stream, start);
    if (hr == S_FALSE || read < kTypeWordBytes) return E_FAIL;
    const auto vt = static_cast<VARTYPE>(typeBytes[0] | (typeBytes[1] << 8));
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return kPersistObjectRefused;
    return ReadVariantFromStream(stream, value);
}

}  // namespace

PersistManager::PersistManager(IPropertyBag* propertyBag, IErrorLog* errorLog)
    : m_propertyBag(propertyBag), m_errorLog(errorLog)
{}

PersistManager::PersistManager(IStream* stream) : m_stream(stream) {}

PersistManager::~PersistManager() = default;

long PersistManager::Write(_bstr_t name, CComVariant& value)
{
    HRESULT hr = S_FALSE;
    if (m_propertyBag) {
        hr = m_propertyBag->Write(name, &value);
    }
    if (m_stream) {
        VARIANT key;
        VariantInit(&key);
        key.vt = VT_BSTR;
        key.bstrVal = name.GetBSTR();  // borrowed: not cleared
        hr = WriteVariantToStream(m_stream, key);
        if (SUCCEEDED(hr)) hr = WriteVariantToStream(m_stream, value);
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR("PersistManager::Write HR = " + Decimal(hr) + " Name " +
                      wren::utf8::FromWide(std::wstring(name.View())));
        throw std::runtime_error(kWriteFailed);
    }
    return hr;
}

long PersistManager::Read(_bstr_t name, CComVariant& value)
{
    HRESULT hr = S_FALSE;
    if (m_propertyBag) {
        hr = m_propertyBag->Read(name, &value, nullptr);
    }
    if (m_stream) {
        ULARGE_INTEGER pairStart{};
        hr = TellPosition(m_stream, &pairStart);
        CComVariant key;
        if (SUCCEEDED(hr)) hr = ReadPlainVariant(m_stream, &key);
        if (FAILED(hr)) {
            DTM_LOG_ERROR("PersistManager::Read from stream failed for key");
        } else {
            _variant_t keyText;
            const HRESULT converted = VariantChangeType(&keyText, &key, 0, VT_BSTR);
            if (FAILED(converted)) _com_issue_error(converted);
            // A pair of another name (a stream written in another order) would put its value
            // into the wrong field: refused, with the stream back at the pair and value as it was.
            const std::wstring_view stored(keyText.bstrVal, SysStringLen(keyText.bstrVal));
            if (stored != name.View()) {
                SeekTo(m_stream, pairStart);
                DTM_LOG_ERROR("PersistManager::Read stored name " + wren::utf8::FromWide(std::wstring(stored)) +
                              " is not the name asked for " + wren::utf8::FromWide(std::wstring(name.View())));
                throw std::runtime_error(kReadFailed);
            }
            hr = ReadPlainVariant(m_stream, &value);
            if (FAILED(hr)) DTM_LOG_ERROR("PersistManager::Read from stream failed for value");
        }
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR("PersistManager::Read HR = " + Decimal(hr));
        VariantClear(&value);
        throw std::runtime_error(kReadFailed);
    }
    return hr;
}

}  // namespace DtmLib
