/*
 * Turns device statuses and the join mode's value into decisions for the join pages: which page
 * follows, and whether a radio read is final or repeated.
 */
#include "device/methods/join/JoinModeBranch.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"

namespace Wren::Join {

bool RadioDoesNotAnswer(DtmLib::StatusCode status) { return status == kBusy || status == kTransmitterSpecificError; }

JoinModeBranch BranchOnJoinMode(const DtmLib::ItemValueResult& read, const wchar_t* whenJoining)
{
    JoinModeBranch branch;
    branch.failed = !read.GetStatus().IsSuccess();
    // A join mode not read decides nothing: the method ends (its cancel page names what stays).
    if (branch.failed) {
        branch.nextPage = DtmLib::kMethodCancelPage;
        return branch;
    }
    branch.nextPage = CWrenRev1DtmMethodPage::AsInteger(read.GetValueRef()) == 0 ? std::wstring(kAttemptToJoin)
                                                                                 : std::wstring(whenJoining);
    return branch;
}

DtmLib::StatusCode RadioReadStatus(DtmLib::StatusCode read)
{
    // The retry rule names a single code, so differing failures are folded into it; busy
    // (0x800000BA) keeps its own code, matches no rule and so is not repeated.
    return read.IsSuccess() || RadioDoesNotAnswer(read) ? read : kRadioReadFailed;
}

std::vector<MethodRetry::Rule> RadioReadRules() { return {{kRadioReadFailed.GetCode(), kRadioReadRepetitions}}; }

}  // namespace Wren::Join
