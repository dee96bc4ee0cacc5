/*
 * Works out from an item's definition which other item it copies, and converts values between the
 * two. ItemCopyOf yields the source item and a bit, or -1 for the whole value. CopiedValue then
 * extracts the copy's value, and WithCopiedBit merges a changed bit back, both using CopyInteger
 * for bits.
 */
#include "DtmLib/data/ItemCopy.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/logging/DtmLogger.h"

#include <utility>

namespace DtmLib {

namespace {

constexpr int kWidestBit = 31;

}  // namespace

std::optional<ItemCopy> ItemCopyOf(const DataItemDefinition* definition)
{
    if (definition == nullptr) return std::nullopt;
    std::wstring item = definition->GetAttribute(L"copyOf");
    if (item.empty()) return std::nullopt;
    if (definition->GetAttribute(L"copyBit").empty()) return ItemCopy{std::move(item), -1};
    const int bit = definition->GetAttributeAsInt(L"copyBit");
    if (bit < 0 || bit > kWidestBit) {
        DTM_LOG_ERROR(L"ItemCopyOf " + definition->GetName() + L" names the bit " + std::to_wstring(bit) + L" of " +
                      item);
        return std::nullopt;
    }
    return ItemCopy{std::move(item), bit};
}

std::optional<std::int32_t> CopyInteger(const VARIANT& value)
{
    if (value.vt == VT_EMPTY) return 0;
    CComVariant converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) return std::nullopt;
    return static_cast<std::int32_t>(converted.lVal);
}

std::optional<CComVariant> CopiedValue(const ItemCopy& copy, const VARIANT& value)
{
    if (copy.bit < 0) return CComVariant(value);
    const std::optional<std::int32_t> whole = CopyInteger(value);
    if (!whole) return std::nullopt;
    // Shifted as unsigned, so bit 31 of a negative value also gives 1. For the value 10, bit 3
    // gives 1 and bit 2 gives 0.
    return CComVariant(static_cast<BYTE>((static_cast<std::uint32_t>(*whole) >> copy.bit) & 1U));
}

std::optional<std::int32_t> WithCopiedBit(const ItemCopy& copy, const VARIANT& item, const VARIANT& bit)
{
    const std::optional<std::int32_t> whole = CopyInteger(item);
    const std::optional<std::int32_t> set = CopyInteger(bit);
    if (!whole || !set || copy.bit < 0) return std::nullopt;
    const std::uint32_t mask = 1U << copy.bit;
    // The other 31 bits are kept: with the value 10, setting bit 2 gives 14 and clearing bit 3
    // gives 2.
    const std::uint32_t merged =
        *set != 0 ? static_cast<std::uint32_t>(*whole) | mask : static_cast<std::uint32_t>(*whole) & ~mask;
    return static_cast<std::int32_t>(merged);
}

}  // namespace DtmLib
