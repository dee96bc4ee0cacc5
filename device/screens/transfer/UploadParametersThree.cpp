/*
 * Supplies the third upload page's template, height and fourteen group box ids to
 * UploadParametersPage; an id added to the array gets its box object there without further
 * changes.
 */
#include "device/screens/transfer/UploadParametersThree.h"

namespace Wren {

namespace {

constexpr int kUploadThreeGroupBoxes[] = {1259, 1262, 1254, 1255, 1256, 1257, 1261,
                                          1263, 1253, 1264, 1265, 1266, 1267, 1252};

}  // namespace

IMPLEMENT_DYNCREATE(UploadParametersThree, UploadParametersPage)

UploadParametersThree::UploadParametersThree()
    : UploadParametersPage(kUploadParametersThreeTemplate, kUploadParametersThreeHeight, kUploadThreeGroupBoxes)
{}

UploadParametersThree::~UploadParametersThree() = default;

}  // namespace Wren
