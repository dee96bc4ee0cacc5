/*
 * Registers Section for run-time creation; all its parsing is inherited.
 */
#include "DtmLib/config/Section.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(Section, ConfigurationElementDefinition)

}  // namespace DtmLib
