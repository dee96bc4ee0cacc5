/*
 * Converts between the seven status mask values and the ticks of the sixteen boxes, driven by the
 * bit pairs in kBoxes, and folds the ticks into three category values. One set bit ticks a box,
 * but a ticked box sets all of its bits, so masks read into boxes and written back can gain bits.
 */
#include "device/methods/events/StatusMaskTable.h"

namespace EventMasks {

namespace {

// Bits of 0, the unused second entry of a one-mask box, do not count as set.
bool AnyMaskBitSet(const MaskValues& masks, const MaskBits& bits) { return (masks[bits.mask] & bits.bits) != 0; }

// The bits some box stands for, per mask.
MaskValues CoveredMaskBits()
{
    MaskValues covered{};
    for (const Box& box : kBoxes) {
        covered[box.first.mask] |= box.first.bits;
        covered[box.second.mask] |= box.second.bits;
    }
    return covered;
}

int CategoryOfBox(char category) { return category == 'F' ? 0 : category == 'M' ? 1 : 2; }

}  // namespace

BoxStates BoxesOfMasks(const MaskValues& masks)
{
    BoxStates boxes{};
    for (std::size_t i = 0; i < kBoxes.size(); ++i)
        boxes[i] = AnyMaskBitSet(masks, kBoxes[i].first) || AnyMaskBitSet(masks, kBoxes[i].second);
    return boxes;
}

MaskValues MasksOfBoxes(const BoxStates& boxes, const MaskValues& previous)
{
    const MaskValues covered = CoveredMaskBits();
    MaskValues masks{};
    // Bits outside the boxes survive from the previous value, cut to one byte: DS0 0x09 with
    // covered bits 0x0C leaves 0x01.
    for (std::size_t m = 0; m < masks.size(); ++m) masks[m] = previous[m] & ~covered[m] & 0xFF;
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (!boxes[i]) continue;
        masks[kBoxes[i].first.mask] |= kBoxes[i].first.bits;
        masks[kBoxes[i].second.mask] |= kBoxes[i].second.bits;
    }
    return masks;
}

std::array<int, 3> CategoriesOfMasks(const MaskValues& masks)
{
    std::array<int, 3> categories{};
    const BoxStates boxes = BoxesOfMasks(masks);
    for (std::size_t i = 0; i < kBoxes.size(); ++i) {
        if (boxes[i])
            categories[static_cast<std::size_t>(CategoryOfBox(kBoxes[i].category))] |= 1 << kBoxes[i].categoryBit;
    }
    return categories;
}

}  // namespace EventMasks
