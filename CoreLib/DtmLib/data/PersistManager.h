#pragma once
// PersistManager: saves and loads the business object's persistent state as a sequence of
// named values, through the property bag (IPersistPropertyBag) or the stream
// (IPersistStreamInit) the frame hands over. One adapter serves one Load, Save or size query.
//
// In a stream the pairs lie one after the other, each as the name (a VT_BSTR variant) followed
// by the value (a variant of its own type), in the platform's variant stream form
// (platform/persist/VariantStream.h), whose one text limit (kMaxStringRecordBytes) holds for
// writing and reading alike. A stream is read strictly in the order it was written, and each
// stored name must be the one asked for.
//
// The DTM never persists objects, so a stream value of type VT_UNKNOWN or VT_DISPATCH is
// refused on reading (kPersistObjectRefused) instead of creating an object of whatever class
// the stream names.
//
// A failed read says in words what was wrong (PersistReadError::Reason): which value, and whether
// the stream ended, held another name, a record that is no value, or a value of the wrong type.
//
// User-interface thread; one adapter is not shared between threads.

#include "platform/automation/ComSupport.h"
#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/persist/PropertyBag.h"
#include "platform/persist/Stream.h"
#include "platform/persist/VariantStream.h"

#include <stdexcept>
#include <string>

namespace DtmLib {

// The reason a stream read gives for a value that holds an object.
inline constexpr HRESULT kPersistObjectRefused = DISP_E_BADVARTYPE;

// A failed read of the persisted state: what() is "Read Failed", Reason() what was wrong, naming
// the value ("the value OffLineData: the stream ends inside it (cut short)").
class PersistReadError : public std::runtime_error {
public:
    explicit PersistReadError(std::wstring reason);
    const std::wstring& Reason() const { return m_reason; }

private:
    std::wstring m_reason;
};

// Throws the PersistReadError of the value name, read as value, that the reader needs as
// wanted ("text", "a number") and that does not convert to it.
[[noreturn]] void ThrowWrongType(const wchar_t* name, const VARIANT& value, const wchar_t* wanted);

class PersistManager {
public:
    // The property-bag form; either argument may be null.
    PersistManager(IPropertyBag* propertyBag, IErrorLog* errorLog);
    // The stream form; the stream may be null.
    explicit PersistManager(IStream* stream);
    virtual ~PersistManager();

    PersistManager(const PersistManager&) = delete;
    PersistManager& operator=(const PersistManager&) = delete;

    // Writes one pair. S_FALSE when the adapter has neither bag nor stream; a failure is logged
    // and throws std::runtime_error("Write Failed").
    long Write(_bstr_t name, CComVariant& value);
    // Reads one pair into value (its previous content is released). S_FALSE when the adapter
    // has neither bag nor stream; a failure (a property missing from the bag, a stream that
    // ends early or holds an object or a bad record) is logged and throws PersistReadError
    // (a std::runtime_error "Read Failed"), leaving value empty. A stream pair whose stored name
    // is not name (exactly), or that holds no name, throws the same, leaving value as it was and
    // the stream at the start of that pair. A stored name that cannot be converted to text throws
    // _com_error. A stream's text value longer than maxTextBytes (its record, UTF-16 with its
    // terminator) is refused before it is read, as the same PersistReadError.
    long Read(_bstr_t name, CComVariant& value, ULONG maxTextBytes = kMaxStringRecordBytes);

private:
    CComPtr<IPropertyBag> m_propertyBag;
    CComPtr<IStream> m_stream;
    CComPtr<IErrorLog> m_errorLog;  // kept for the frame; not handed on
};

}  // namespace DtmLib
