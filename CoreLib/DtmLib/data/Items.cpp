/*
 * Implements the ownership of the VARIANT and BSTR held by the item classes, and the typed reading
 * of values. Copies duplicate the resource, moves take it over and leave the source empty, and
 * destructors release it, so each resource has one owner. Copy assignments make the new copy
 * before they release the old content. The typed getters work on a private copy, which they
 * convert in place and read.
 */
#include "DtmLib/data/Items.h"

#include "DtmLib/util/util.h"

#include "platform/automation/ComSupport.h"

#include <stdexcept>
#include <utility>

namespace DtmLib {

namespace {

// The target must already be initialised, because VariantCopy clears it before copying.
void CopyVariant(VARIANT& target, const VARIANT& source) { wren::ThrowIfFailed(VariantCopy(&target, &source)); }

// A copy of a BSTR with its exact byte length; null stays null.
BSTR CopyBstr(BSTR text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // The length comes from the BSTR itself and not from a terminator, so embedded zeros are
    // copied too.
    BSTR copy = SysAllocStringLen(text, SysStringLen(text));
    if (copy == nullptr) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    return copy;
}

}  // namespace

// ItemValue

ItemValue::ItemValue() { VariantInit(&m_value); }

ItemValue::ItemValue(const std::wstring& name) : Item(name) { VariantInit(&m_value); }

ItemValue::ItemValue(const std::wstring& name, const VARIANT& value) : Item(name)
{
    VariantInit(&m_value);
    CopyVariant(m_value, value);
}

ItemValue::ItemValue(const ItemValue& other) : Item(other)
{
    VariantInit(&m_value);
    CopyVariant(m_value, other.m_value);
}

// Moving the base takes only the name, so other.m_value is still intact for the bitwise copy. The
// source is then reset without clearing; otherwise both destructors would release the same
// content.
ItemValue::ItemValue(ItemValue&& other) noexcept : Item(std::move(other)), m_value(other.m_value)
{
    VariantInit(&other.m_value);
}

ItemValue& ItemValue::operator=(const ItemValue& other)
{
    if (this != &other) {
        // Copied into a local first: if VariantCopy fails, the exception leaves before the name or
        // the value has changed.
        VARIANT copy;
        VariantInit(&copy);
        CopyVariant(copy, other.m_value);
        Item::operator=(other);
        static_cast<void>(VariantClear(&m_value));
        m_value = copy;
    }
    return *this;
}

ItemValue& ItemValue::operator=(ItemValue&& other) noexcept
{
    if (this != &other) {
        Item::operator=(std::move(other));
        static_cast<void>(VariantClear(&m_value));
        m_value = other.m_value;
        VariantInit(&other.m_value);
    }
    return *this;
}

ItemValue::~ItemValue() { static_cast<void>(VariantClear(&m_value)); }

void ItemValue::SetValue(const VARIANT& value)
{
    // Passing the result of GetValueRef back in is a no-op.
    if (&value == &m_value) {
        return;
    }
    // The old value is cleared only once the copy has succeeded, so a failed copy leaves it in
    // place.
    VARIANT copy;
    VariantInit(&copy);
    CopyVariant(copy, value);
    static_cast<void>(VariantClear(&m_value));
    m_value = copy;
}

CComVariant ItemValue::GetValue() const
{
    CComVariant copy;
    CopyVariant(copy, m_value);
    return copy;
}

CComVariant ItemValue::ConvertedCopy(VARTYPE type, const char* failureText) const
{
    CComVariant copy = GetValue();
    if (copy.vt == VT_UNKNOWN) {
        throw std::runtime_error("Not a Valid type");
    }
    // Source and target may be the same VARIANT; the converted value replaces the private copy.
    if (FAILED(VariantChangeType(&copy, &copy, 0, type))) {
        throw std::runtime_error(failureText);
    }
    return copy;
}

// The conversion turns a non-zero number into VARIANT_TRUE, so 5 reads as true and 0 as false.
bool ItemValue::GetBoolValue() const { return ConvertedCopy(VT_BOOL, "Not a boolean value").boolVal == VARIANT_TRUE; }

std::int32_t ItemValue::GetIntValue() const { return ConvertedCopy(VT_I4, "Not an Integer value").lVal; }

std::int16_t ItemValue::GetShortValue() const { return ConvertedCopy(VT_I2, "Not a Short value").iVal; }

std::uint8_t ItemValue::GetByteValue() const { return ConvertedCopy(VT_UI1, "Not a Byte value").bVal; }

// Has its own path beside ConvertedCopy because it converts through VariantChangeTypeFloat; the
// VT_UNKNOWN check is therefore repeated here, as it is in GetStringValue.
float ItemValue::GetFloatValue() const
{
    CComVariant copy = GetValue();
    if (copy.vt == VT_UNKNOWN) {
        throw std::runtime_error("Not a Valid type");
    }
    if (FAILED(VariantChangeTypeFloat(&copy, &copy))) {
        throw std::runtime_error("Not a Float value");
    }
    return copy.fltVal;
}

std::wstring ItemValue::GetStringValue() const
{
    CComVariant copy = GetValue();
    if (copy.vt == VT_UNKNOWN) {
        throw std::runtime_error("Not a Valid type");
    }
    if (FAILED(VariantChangeTypeString(&copy, &copy))) {
        throw std::runtime_error("Not a String value");
    }
    return wren::BstrToWString(copy.bstrVal);
}

// ItemResult

ItemResult::ItemResult() = default;

ItemResult::ItemResult(const std::wstring& name) : Item(name) {}

ItemResult::ItemResult(const std::wstring& name, StatusCode status) : Item(name), m_status(status) {}

ItemResult::ItemResult(const std::wstring& name, StatusCode status, BSTR message)
    : Item(name), m_status(status), m_message(CopyBstr(message))
{}

ItemResult::ItemResult(const ItemResult& other)
    : Item(other), m_status(other.m_status), m_message(CopyBstr(other.m_message))
{}

// The exchange leaves the source with a null message, which its destructor can pass to
// SysFreeString without effect.
ItemResult::ItemResult(ItemResult&& other) noexcept
    : Item(std::move(other)), m_status(other.m_status), m_message(std::exchange(other.m_message, nullptr))
{}

ItemResult& ItemResult::operator=(const ItemResult& other)
{
    if (this != &other) {
        // Allocated before anything is changed, so running out of memory here leaves the target as
        // it was.
        BSTR copy = CopyBstr(other.m_message);
        Item::operator=(other);
        m_status = other.m_status;
        SysFreeString(m_message);
        m_message = copy;
    }
    return *this;
}

ItemResult& ItemResult::operator=(ItemResult&& other) noexcept
{
    if (this != &other) {
        Item::operator=(std::move(other));
        m_status = other.m_status;
        SysFreeString(m_message);
        m_message = std::exchange(other.m_message, nullptr);
    }
    return *this;
}

ItemResult::~ItemResult() { SysFreeString(m_message); }

void ItemResult::SetMessage(BSTR message)
{
    // Compares pointers, not text: handing in the stored message itself would otherwise free it
    // before it is copied.
    if (message == m_message) {
        return;
    }
    // The member is null before CopyBstr can throw, so the destructor never frees the old message
    // a second time.
    SysFreeString(std::exchange(m_message, nullptr));
    m_message = CopyBstr(message);
}

BSTR ItemResult::GetMessage() const { return CopyBstr(m_message); }

// ItemValueResult

ItemValueResult::ItemValueResult(const std::wstring& name) : ItemValue(name) {}

ItemValueResult::ItemValueResult(const std::wstring& name, StatusCode status) : ItemValue(name), m_status(status) {}

// In deviceStatus(deviceStatus) the outer name is the member and the inner one the parameter.
ItemValueResult::ItemValueResult(const std::wstring& name, const VARIANT& value, StatusCode status,
                                 std::int16_t deviceStatus)
    : ItemValue(name, value), deviceStatus(deviceStatus), m_status(status)
{}

// Sets success explicitly, since m_status would otherwise start as kStatusFailure, as it does in
// the constructor that takes only a name.
ItemValueResult::ItemValueResult(const std::wstring& name, const VARIANT& value)
    : ItemValue(name, value), m_status(kStatusSuccess)
{}

}  // namespace DtmLib
