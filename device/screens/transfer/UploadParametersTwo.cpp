/*
 * Sets up the second upload page and puts a conversion of burst periods ahead of the base's read
 * processing.
 */
#include "device/screens/transfer/UploadParametersTwo.h"

#include "device/model/UpdatePeriods.h"

namespace Wren {

namespace {

constexpr int kUploadTwoGroupBoxes[] = {1272, 1274, 1273, 5063, 5064, 1060, 6055};

}  // namespace

IMPLEMENT_DYNCREATE(UploadParametersTwo, UploadParametersPage)

UploadParametersTwo::UploadParametersTwo()
    : UploadParametersPage(kUploadParametersTwoTemplate, kUploadParametersTwoHeight, kUploadTwoGroupBoxes)
{}

UploadParametersTwo::~UploadParametersTwo() = default;

void UploadParametersTwo::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // Must come first, since the base fills the controls; at 32000 units a second, 48000 would
    // show as 1.5.
    ShowPeriodsInSeconds(results);
    UploadParametersPage::ProcessReadResponse(results);
}

}  // namespace Wren
