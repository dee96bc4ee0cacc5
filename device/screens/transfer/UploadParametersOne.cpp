/*
 * Supplies the first upload page's template, height and twelve group box ids to
 * UploadParametersPage, which keeps only a span, so the array is static.
 */
#include "device/screens/transfer/UploadParametersOne.h"

namespace Wren {

namespace {

constexpr int kUploadOneGroupBoxes[] = {5032, 1050, 1041, 5052, 5062, 1049, 1038, 5034, 5053, 5054, 5055, 5049};

}  // namespace

IMPLEMENT_DYNCREATE(UploadParametersOne, UploadParametersPage)

UploadParametersOne::UploadParametersOne()
    : UploadParametersPage(kUploadParametersOneTemplate, kUploadParametersOneHeight, kUploadOneGroupBoxes)
{}

UploadParametersOne::~UploadParametersOne() = default;

}  // namespace Wren
