#include "device/methods/join/JoinModeBranch.h"

#include "platform/automation/ComVariant.h"

#include <cwchar>

namespace Wren::Join {

bool RadioDoesNotAnswer(DtmLib::StatusCode status) { return status == kBusy || status == kTransmitterSpecificError; }

int IntegerOrZero(const VARIANT& value)
{
    CComVariant converted;
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) return 0;
    return converted.lVal;
}

JoinModeBranch BranchOnJoinMode(const DtmLib::ItemValueResult& read, const wchar_t* whenJoining)
{
    JoinModeBranch branch;
    branch.failed = !read.GetStatus().IsSuccess();
    branch.nextPage = IntegerOrZero(read.GetValueRef()) == 0 ? std::wstring(kAttemptToJoin) : std::wstring(whenJoining);
    return branch;
}

}  // namespace Wren::Join

namespace Wren::Join {

_variant_t IntVariant(int value)
{
    _variant_t variant;
    variant.vt = VT_INT;
    variant.intVal = value;
    return variant;
}

std::wstring StatusText(DtmLib::StatusCode status)
{
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(status.GetCode()));
    return text;
}

}  // namespace Wren::Join
