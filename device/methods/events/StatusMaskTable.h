#pragma once
// The status masks of the event notification and the sixteen check boxes that stand for them.
// Each box stands for one or more bits of one or two masks; a box counts as ticked when any one
// of its bits is set, and a ticked box sets all of them. Bits that no box stands for are kept as
// the device has them.
//
//   MaskValues masks = ...;                    // the seven masks, in kMasks order
//   BoxStates boxes = BoxesOfMasks(masks);
//   MaskValues next = MasksOfBoxes(boxes, masks);
//
// Any thread (pure functions).

#include <array>
#include <cstdint>

namespace EventMasks {

// The seven masks, in the order the masks are handed to the writing page.
inline constexpr std::array<const wchar_t*, 7> kMasks = {
    L"device_specific_status_0_mask",  L"device_specific_status_1_mask", L"device_specific_status_2_mask",
    L"device_specific_status_3_mask",  L"device_specific_status_5_mask", L"standardized_status_0_mask",
    L"extended_fld_device_status_mask"};
enum Mask { DS0, DS1, DS2, DS3, DS5, SS0, EXT };

struct MaskBits {
    Mask mask;
    std::uint8_t bits;
};

struct Box {
    int controlId;
    const wchar_t* item;
    // The category value and its bit ('F' failed, 'M' maintenance, 'A' advisory).
    char category;
    int categoryBit;
    MaskBits first;
    MaskBits second;  // bits 0 when the box stands for one mask only
};

// In the order the page shows and clears them.
inline constexpr std::array<Box, 16> kBoxes = {{
    {3437, L"failed_event_notification_1", 'F', 0, {DS0, 0x08}, {SS0, 0x06}},
    {3438, L"failed_event_notification_2", 'F', 1, {DS3, 0x0C}, {DS0, 0}},
    {3439, L"failed_event_notification_3", 'F', 2, {DS3, 0x80}, {DS0, 0}},
    {3440, L"failed_event_notification_4", 'F', 3, {DS1, 0x82}, {DS0, 0}},
    {3441, L"failed_event_notification_5", 'F', 4, {EXT, 0x04}, {DS0, 0}},
    {3443, L"maintenance_event_notification_2", 'M', 1, {DS3, 0x20}, {DS0, 0}},
    {3444, L"maintenance_event_notification_3", 'M', 2, {SS0, 0x20}, {DS0, 0}},
    {3453, L"maintenance_event_notification_4", 'M', 3, {DS3, 0x02}, {DS0, 0}},
    {3461, L"maintenance_event_notification_5", 'M', 4, {SS0, 0x10}, {DS0, 0}},
    {3457, L"advisory_event_notification_1_1", 'A', 0, {DS0, 0x04}, {DS0, 0}},
    {3458, L"advisory_event_notification_1_2", 'A', 1, {DS2, 0x40}, {DS0, 0}},
    {3447, L"advisory_event_notification_1_4", 'A', 3, {SS0, 0x01}, {DS0, 0}},
    {3460, L"advisory_event_notification_1_5", 'A', 4, {DS5, 0x10}, {DS0, 0}},
    {3462, L"advisory_event_notification_1_6", 'A', 5, {DS5, 0x20}, {DS0, 0}},
    {3463, L"advisory_event_notification_1_7", 'A', 6, {DS5, 0x40}, {DS0, 0}},
    {3448, L"advisory_event_notification_1_8", 'A', 7, {DS5, 0x80}, {DS0, 0}},
}};

using MaskValues = std::array<int, 7>;
using BoxStates = std::array<bool, 16>;

BoxStates BoxesOfMasks(const MaskValues& masks);
// The masks the boxes give; bits of `previous` that no box stands for stay.
MaskValues MasksOfBoxes(const BoxStates& boxes, const MaskValues& previous);
// The category values (F, M, A) of the masks.
std::array<int, 3> CategoriesOfMasks(const MaskValues& masks);

}  // namespace EventMasks
