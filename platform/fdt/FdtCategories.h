#pragma once
// FDT component categories under which DTM classes register, and the FDT protocol identifier
// of HART (the same GUID as the HART fieldbus category).

#include "platform/com/Guid.h"

#define WREN_FDT_HART_PROTOCOL_ID "036D1498-387B-11D4-86E1-00E0987270B9"

inline constexpr GUID CATID_FdtDtm = GuidFromLiteral("036D1490-387B-11D4-86E1-00E0987270B9");
inline constexpr GUID CATID_FdtDtmDevice = GuidFromLiteral("036D1491-387B-11D4-86E1-00E0987270B9");
inline constexpr GUID CATID_FdtFieldbusHart = GuidFromLiteral(WREN_FDT_HART_PROTOCOL_ID);

// Category descriptions as they are registered.
inline constexpr wchar_t kFdtDtmCategoryName[] = L"FDT DTM";
inline constexpr wchar_t kFdtDtmDeviceCategoryName[] = L"FDT DTM Device";
inline constexpr wchar_t kFdtFieldbusHartCategoryName[] = L"FDT FIELDBUS HART";

// The protocol identifier sent with connect requests and written as the bus category of
// channel references: the GUID text without braces.
inline constexpr wchar_t kFdtHartProtocolId[] = L"" WREN_FDT_HART_PROTOCOL_ID;
