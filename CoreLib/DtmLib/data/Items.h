#pragma once
// The data item classes: the status code of a read or write, a named item, an item with a
// value, and the results of writing and of reading one item. Values of these classes are
// copied deep (name, VARIANT, message). Any thread; one object is not shared between threads.

#include "platform/automation/ComVariant.h"

#include <cstdint>
#include <string>

namespace DtmLib {

// 32-bit status of every internal operation: bit 31 set means failure, bit 26 set means
// warning, success when both are clear.
class [[nodiscard]] StatusCode {
public:
    static constexpr std::uint32_t kFailureBit = 0x80000000u;
    static constexpr std::uint32_t kWarningBit = 0x04000000u;

    constexpr StatusCode() noexcept = default;
    constexpr StatusCode(std::uint32_t code) noexcept : m_code(code) {}

    constexpr std::uint32_t GetCode() const noexcept { return m_code; }
    constexpr bool IsSuccess() const noexcept { return (m_code & (kFailureBit | kWarningBit)) == 0; }

    friend constexpr bool operator==(StatusCode a, StatusCode b) noexcept { return a.m_code == b.m_code; }

private:
    std::uint32_t m_code = 0;
};

constexpr bool IsSuccess(StatusCode status) noexcept { return status.IsSuccess(); }

// Codes of the data access.
inline constexpr StatusCode kStatusSuccess{0x00000000u};
// Generic failure; the status of a result before anything is known.
inline constexpr StatusCode kStatusFailure{0x80000000u};
// No request, or a request that is neither a read nor a write.
inline constexpr StatusCode kStatusBadRequest{0x80000001u};
// The value does not convert to the data type of its item.
inline constexpr StatusCode kStatusValueNotConvertible{0x8000001Bu};
// The item is not present in the offline data set.
inline constexpr StatusCode kStatusItemNotInDataSet{0x8000002Du};

// A named data item.
class Item {
public:
    Item() = default;
    Item(const Item&) = default;
    Item(Item&&) noexcept = default;
    explicit Item(const std::wstring& name) : name(name) {}
    Item& operator=(const Item&) = default;
    Item& operator=(Item&&) noexcept = default;
    virtual ~Item() = default;

    const std::wstring& GetName() const noexcept { return name; }
    void SetName(const std::wstring& newName) { name = newName; }

    std::wstring name;
};

// An item with a value. The VARIANT is owned: copied in, copied out, cleared on destruction.
// A copy that fails throws _com_error with the failing HRESULT.
class ItemValue : public Item {
public:
    ItemValue();
    explicit ItemValue(const std::wstring& name);
    ItemValue(const std::wstring& name, const VARIANT& value);
    ItemValue(const ItemValue& other);
    ItemValue(ItemValue&& other) noexcept;
    ItemValue& operator=(const ItemValue& other);
    ItemValue& operator=(ItemValue&& other) noexcept;
    ~ItemValue() override;

    void SetValue(const VARIANT& value);
    // A wrapper owning a copy of the stored value.
    CComVariant GetValue() const;
    // The stored value itself, for reading without a copy.
    const VARIANT& GetValueRef() const noexcept { return m_value; }

    // Typed getters. Each converts a private copy (the stored value stays as it is) and throws
    // std::runtime_error: "Not a Valid type" for a VT_UNKNOWN value, else the getter's own
    // text when the conversion fails. They never return a default value.
    bool GetBoolValue() const;            // "Not a boolean value"
    std::int32_t GetIntValue() const;     // "Not an Integer value"
    std::int16_t GetShortValue() const;   // "Not a Short value"
    float GetFloatValue() const;          // "Not a Float value" (user's decimal separator)
    std::wstring GetStringValue() const;  // "Not a String value" (a null string gives "")
    std::uint8_t GetByteValue() const;    // "Not a Byte value"

private:
    CComVariant ConvertedCopy(VARTYPE type, const char* failureText) const;

    VARIANT m_value;
};

// The result of writing one item: a status and an optional message (null for none).
class ItemResult : public Item {
public:
    ItemResult();
    explicit ItemResult(const std::wstring& name);
    ItemResult(const std::wstring& name, StatusCode status);
    ItemResult(const std::wstring& name, StatusCode status, BSTR message);
    ItemResult(const ItemResult& other);
    ItemResult(ItemResult&& other) noexcept;
    ItemResult& operator=(const ItemResult& other);
    ItemResult& operator=(ItemResult&& other) noexcept;
    ~ItemResult() override;

    void SetStatus(StatusCode status) noexcept { m_status = status; }
    StatusCode GetStatus() const noexcept { return m_status; }
    // Stores a byte-exact copy (embedded zeros kept); null clears the message. A failed copy
    // leaves no message and throws _com_error(E_OUTOFMEMORY).
    void SetMessage(BSTR message);
    // A new copy of the message, null when there is none; the caller frees it.
    BSTR GetMessage() const;
    // The stored message itself (null when there is none).
    BSTR GetMessageRef() const noexcept { return m_message; }

private:
    StatusCode m_status = kStatusFailure;
    BSTR m_message = nullptr;
};

// The result of reading one item: its value, a status and the 16-bit device status of the
// device response that carried it.
class ItemValueResult : public ItemValue {
public:
    ItemValueResult() = default;
    explicit ItemValueResult(const std::wstring& name);
    ItemValueResult(const std::wstring& name, StatusCode status);
    ItemValueResult(const std::wstring& name, const VARIANT& value, StatusCode status, std::int16_t deviceStatus = 0);
    // A read value: status success.
    ItemValueResult(const std::wstring& name, const VARIANT& value);

    void SetStatus(StatusCode status) noexcept { m_status = status; }
    StatusCode GetStatus() const noexcept { return m_status; }

    // Field-device status of the response that carried the value; 0 when not given.
    std::int16_t deviceStatus = 0;

private:
    StatusCode m_status = kStatusFailure;
};

}  // namespace DtmLib
