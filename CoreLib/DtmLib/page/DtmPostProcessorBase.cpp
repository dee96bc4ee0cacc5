/*
 * Holds the single definition of the runtime class record declared in the header.
 */
#include "DtmLib/page/DtmPostProcessorBase.h"

namespace DtmLib {

IMPLEMENT_DYNAMIC(DtmPostProcessorBase, CObject)

}  // namespace DtmLib
