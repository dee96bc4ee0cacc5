/*
 * Supplies the run-time class record that DataSource::CreateCommand checks new objects against
 * before treating them as commands.
 */
#include "DtmLib/data/DtmCommand.h"

#include "platform/gendtm/GenericDtm.h"

namespace DtmLib {

IMPLEMENT_DYNAMIC(DtmCommand, CObject)

DtmCommand::DtmCommand() = default;

DtmCommand::~DtmCommand() = default;

void DtmCommand::SetGenericDtm(IGenericDtm* genericDtm) { m_genericDtm = genericDtm; }

}  // namespace DtmLib
