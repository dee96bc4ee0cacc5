/*
 * Chooses what a method does first, from its identifier, once the base dialog is initialised.
 * Three identifiers have branches of their own and a table serves others, all of which return
 * before the protection check; the rest pass that check first, so the order inside OnInitDialog
 * decides which methods can start on a protected device. A method without a page ends through a
 * posted message handled by OnEndMethod, and release puts back journaled writes before it tells
 * what stays changed.
 */
#include "device/methods/common/CommonMethodWizard.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cstdint>

IMPLEMENT_DYNCREATE(CommonMethodWizard, DtmLib::DtmMethodWizard)

namespace {

// Posted to the wizard to end a method that shows no page.
constexpr UINT WM_WREN_END_METHOD = WM_APP + 0x163;

// Entries are compared with MethodId(), a sign-extended 16-bit number, so an identifier above
// 32767 would never match: 40000 arrives as -25536.
struct MethodPage {
    int methodId;
    const wchar_t* page;
};

// The methods that start after the write-protect and lock checks, with their first page.
constexpr MethodPage kCheckedMethodPages[] = {
    {125, L"DisplayJoinKeys"},
    {126, L"ReplacePower"},
    {138, L"DeviceMasterReset"},
    {143, L"ConfigureProcessAlarms"},
    {890, L"LoopToManualWarningMessage"},
    {907, L"SelectCalibrationType"},
    {1900, L"WarnSettingsWillBeModified"},
};

// The methods that start without the checks and need nothing before their first page.
constexpr MethodPage kUncheckedMethodPages[] = {
    {1130, L"ShowDDRevision"},
    {137, L"AlertClearHistory"},
    {3000, L"DeactivateSimulation"},
};

// These three have their own branches because each needs a read or a cache write first; they are
// in neither table.
constexpr int kRefreshTrendMethod = 188;
constexpr int kLocateMethod = 520;
constexpr int kLockMethod = 139;

}  // namespace

BEGIN_MESSAGE_MAP(CommonMethodWizard, DtmLib::DtmMethodWizard)
    ON_MESSAGE(WM_WREN_END_METHOD, &CommonMethodWizard::OnEndMethod)
END_MESSAGE_MAP()

int CommonMethodWizard::MethodId() const { return static_cast<std::int16_t>(functionId); }

// The return is 1 on both paths, so a caller cannot learn from it whether the read succeeded.
int CommonMethodWizard::ReadLockDeviceCode()
{
    DTM_SCOPE_TRACE("CommonMethodWizard::ReadLockDeviceCode");
    DtmLib::ItemValueResult result;
    // Preset to failure so that a missing readWrite takes the same path as a failed read.
    result.SetStatus(DtmLib::kStatusFailure);
    if (readWrite != nullptr) (void)readWrite->ReadItem(DtmLib::Item(L"lock_device_status_code"), result);
    if (!result.GetStatus().IsSuccess()) {
        // No choice is offered on a state that was not read: the lock page reads it again.
        DTM_LOG_ERROR("CommonMethodWizard::ReadLockDeviceCode ReadItem Failed");
        return 1;
    }
    const int status = CWrenRev1DtmMethodPage::AsInteger(result.GetValueRef());
    // Only bit 0 counts: a status of 3 stores 1, a status of 2 stores 0.
    const _variant_t local = CWrenRev1DtmMethodPage::IntValue(status & 1);
    if (readWrite != nullptr) (void)readWrite->WriteDataToCache(L"lock_device_code_local", local);
    SetMethodValue(DtmLib::ItemValue(L"lock_device_code_local", local));
    return 1;
}

// Posting lets OnInitDialog return before the close is handled. Without a window handle nothing is
// posted.
void CommonMethodWizard::EndMethodLater()
{
    if (m_hWnd != nullptr) ::PostMessageW(m_hWnd, WM_WREN_END_METHOD, 0, 0);
}

LRESULT CommonMethodWizard::OnEndMethod(WPARAM, LPARAM)
{
    Close();
    return 0;
}

// The put-back runs first, so the warning comes after the journal has been dealt with.
bool CommonMethodWizard::PrepareToRelease()
{
    DTM_SCOPE_TRACE("CommonMethodWizard::PrepareToRelease");
    PutBackOnRelease(*this);
    Wren::WarnChangesThatStayOnRelease(*this);
    return true;
}

BOOL CommonMethodWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("CommonMethodWizard::OnInitDialog");
    DtmLib::DtmMethodWizard::OnInitDialog();
    const int methodId = MethodId();

    if (methodId == kRefreshTrendMethod) {
        if (readWrite != nullptr)
            (void)readWrite->WriteDataToCache(L"refresh_trend", CWrenRev1DtmMethodPage::IntValue(1));
        EndMethodLater();
        return FALSE;
    }
    if (methodId == kLocateMethod) {
        DtmLib::ItemValueResult mode;
        mode.SetStatus(DtmLib::kStatusFailure);
        if (readWrite != nullptr) (void)readWrite->ReadItem(DtmLib::Item(L"lcd_operating_mode"), mode);
        // A display mode that was not read tells nothing about the display.
        if (!mode.GetStatus().IsSuccess()) {
            DTM_LOG_ERROR("CommonMethodWizard::OnInitDialog lcd_operating_mode ReadItem Failed");
            (void)Wren::ShowWizardRefusalPage(*this, L"find_device_display_not_read_help", mode.GetStatus());
            return FALSE;
        }
        const int value = CWrenRev1DtmMethodPage::AsInteger(mode.GetValueRef());
        // Only 0 selects the disabled page; any other value counts as an enabled display.
        SetActivePageByName(value == 0 ? L"DeviceDisplayDisabled" : L"DeviceDisplayEnabled");
        return FALSE;
    }
    if (methodId == kLockMethod) {
        (void)ReadLockDeviceCode();
        SetActivePageByName(L"DisplayLockDeviceCode");
        return FALSE;
    }
    for (const MethodPage& entry : kUncheckedMethodPages) {
        if (entry.methodId == methodId) {
            SetActivePageByName(entry.page);
            return FALSE;
        }
    }

    // True means a refusal or abort page is already active, and choosing the method's page now
    // would replace it. Identifier 0 passes this check too.
    if (Wren::ShowProtectionPage(*this)) return FALSE;
    if (methodId == 0) return TRUE;
    for (const MethodPage& entry : kCheckedMethodPages) {
        if (entry.methodId == methodId) {
            SetActivePageByName(entry.page);
            break;
        }
    }
    return FALSE;
}
