#include "device/WrenRev1DeviceDtm.h"

CWrenRev1DeviceDtm::CWrenRev1DeviceDtm() { _DtmDisplayName = kWrenRev1DisplayName; }

CWrenRev1DeviceDtm::~CWrenRev1DeviceDtm() = default;

int CWrenRev1DeviceDtm::ExtendInformationDocument(IXmlObject*) { return 0; }

int CWrenRev1DeviceDtm::GetFeatureItems(DtmLib::ItemCollection&) { return 0; }

int CWrenRev1DeviceDtm::ReservedHook() { return 0; }
