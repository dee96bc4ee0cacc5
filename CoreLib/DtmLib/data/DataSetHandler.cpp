/*
 * Keeps a three-valued lock state for one data set in step with the frame. LockDataSet and
 * UnlockDataSet ask the frame's container, obtained through FetchContainer, and store its answer
 * in m_lockState, while OnLockDataSet and OnUnlockDataSet change the same state from notifications
 * after IsOwnSystemTag has matched the tag. The state is no counter: two LockDataSet calls
 * followed by one successful UnlockDataSet leave it at kDataSetNotLocked. Nothing here is guarded,
 * so calls and notifications must arrive on one thread.
 */
#include "DtmLib/data/DataSetHandler.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/fdt/FdtFrame.h"

#include <string>

namespace DtmLib {

namespace {

// The frame's container, fetched from the table; logs and gives null when that fails.
CComPtr<IFdtContainer> FetchContainer(IGlobalInterfaceTable* table, unsigned long cookie, const char* operation)
{
    CComPtr<IFdtContainer> container;
    // The table hands out a pointer with a reference of its own, usable in the calling apartment;
    // container releases it when the caller's copy goes.
    const HRESULT hr = table->GetInterfaceFromGlobal(static_cast<DWORD>(cookie), IID_IFdtContainer,
                                                     reinterpret_cast<void**>(&container));
    if (hr != S_OK || !container) {
        DTM_LOG_ERROR(std::string("DataSetHandler::") + operation +
                      " getting FdtContainer interface from GIT failed hr = " + Decimal(hr));
        return nullptr;
    }
    return container;
}

}  // namespace

DataSetHandler::DataSetHandler(IGlobalInterfaceTable* table, unsigned long containerCookie, IGenericDtm* genericDtm,
                               wchar_t* systemTag)
    : m_genericDtm(genericDtm), m_table(table), m_containerCookie(containerCookie)
{
    DTM_SCOPE_TRACE("DataSetHandler::DataSetHandler");
    if (genericDtm == nullptr) DTM_LOG_ERROR("DataSetHandler::DataSetHandler genericDtm is NULL");
    // SysAllocString returns null for a null source as well as for lack of memory, so only a null
    // result from a non-null tag is treated as a failure. Throwing here skips the destructor, but
    // m_systemTag is then null and the smart pointers release themselves.
    m_systemTag = SysAllocString(systemTag);
    if (systemTag != nullptr && m_systemTag == nullptr) _com_issue_error(E_OUTOFMEMORY);
}

DataSetHandler::~DataSetHandler() { SysFreeString(m_systemTag); }

bool DataSetHandler::IsOwnSystemTag(const wchar_t* systemTag) const
{
    // Both sides go through the same conversion, so the characters are compared rather than the
    // pointers, and case matters.
    return wren::WStringOrEmpty(systemTag) == wren::WStringOrEmpty(m_systemTag);
}

bool DataSetHandler::LockDataSet()
{
    DTM_SCOPE_TRACE("DataSetHandler::LockDataSet");
    if (m_lockState == kDataSetLockedByMe) return true;
    if (m_lockState == kDataSetLockedByOther) {
        DTM_LOG_DEBUG(L"DataSetHandler::LockDataSet Unable to lock data set, because data set locked by user " +
                      m_holder);
        return false;
    }
    if (!m_table) {
        DTM_LOG_ERROR("DataSetHandler::LockDataSet GIT pointer is NULL");
        return false;
    }
    try {
        VARIANT_BOOL answer = VARIANT_FALSE;
        HRESULT hr = S_OK;
        // If the fetch fails, hr is still S_OK, but answer is still VARIANT_FALSE, so the test
        // further down leaves the state at kDataSetNotLocked.
        if (CComPtr<IFdtContainer> container = FetchContainer(m_table, m_containerCookie, "LockDataSet")) {
            hr = container->LockDataSet(m_systemTag, &answer);
            if (FAILED(hr) || answer == VARIANT_FALSE) {
                DTM_LOG_ERROR("DataSetHandler::LockDataSet failed hr = " + Decimal(hr) +
                              ", result = " + Decimal(answer));
            }
        }
        // Only an exact VARIANT_TRUE means the frame gave the lock.
        m_lockState = SUCCEEDED(hr) && answer == VARIANT_TRUE ? kDataSetLockedByMe : kDataSetNotLocked;
        return m_lockState == kDataSetLockedByMe;
    } catch (const _com_error& error) {
        // The exception leaves before m_lockState is assigned, so a failed call never records a
        // lock.
        DTM_LOG_ERROR(L"DataSetHandler::LockDataSet catch block hr = " + std::to_wstring(long(error.Error())) +
                      L", Description = " + std::wstring(error.Description().View()));
        return false;
    }
}

bool DataSetHandler::UnlockDataSet()
{
    DTM_SCOPE_TRACE("DataSetHandler::UnlockDataSet");
    if (!m_table) {
        DTM_LOG_ERROR("DataSetHandler::UnlockDataSet doesn't have Global Interface Table");
        return false;
    }
    try {
        if (CComPtr<IFdtContainer> container = FetchContainer(m_table, m_containerCookie, "UnlockDataSet")) {
            VARIANT_BOOL answer = VARIANT_FALSE;
            const HRESULT hr = container->UnlockDataSet(m_systemTag, &answer);
            // Any nonzero answer counts as released, so 1 is accepted here, whereas LockDataSet
            // takes only VARIANT_TRUE, which is -1.
            if (SUCCEEDED(hr) && answer != VARIANT_FALSE) {
                m_lockState = kDataSetNotLocked;
            } else if (SUCCEEDED(hr) && m_lockState != kDataSetLockedByMe) {
                // Asked without holding the lock (a save unlocks whatever the state): a refusal
                // is what the frame should answer.
                DTM_LOG_DEBUG("DataSetHandler::UnlockDataSet the data set was not locked by this DTM");
            } else {
                DTM_LOG_ERROR("DataSetHandler::UnlockDataSet failed hr = " + Decimal(hr) +
                              ", result = " + Decimal(answer));
            }
        }
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L"DataSetHandler::UnlockDataSet catch block hr = " + std::to_wstring(long(error.Error())) +
                      L", Description = " + std::wstring(error.Description().View()));
        return false;
    }
    // Judged by the state and not by this call's answer: a refusal in kDataSetLockedByMe keeps
    // that state and gives false, a refusal when the state was already kDataSetNotLocked gives
    // true.
    return m_lockState == kDataSetNotLocked;
}

long DataSetHandler::OnLockDataSet(wchar_t* systemTag, wchar_t* userName)
{
    // The tag is checked before the state, so a lock on another data set gets S_OK even while this
    // DTM holds its own.
    if (!IsOwnSystemTag(systemTag)) {
        DTM_LOG_DEBUG(L"DataSetHandler::OnLockDataSet another data set, systemTag = " +
                      wren::WStringOrEmpty(systemTag));
        return S_OK;
    }
    if (m_lockState == kDataSetLockedByMe) {
        DTM_LOG_WARN(
            "DataSetHandler::OnLockDataSet dataset locked by me. It is not possible other to access dataset "
            "without my permission ");
        return E_FAIL;
    }
    m_lockState = kDataSetLockedByOther;
    // LockDataSet names this user in its log line when it refuses without asking the frame.
    m_holder = wren::WStringOrEmpty(userName);
    DTM_LOG_INFO(L"DataSetHandler::OnLockDataSet systemTag = " + wren::WStringOrEmpty(systemTag) + L", userName = " +
                 m_holder);
    return S_OK;
}

long DataSetHandler::OnUnlockDataSet(wchar_t* systemTag, wchar_t* userName, short* result)
{
    // Set before the tag check, so the early return for another data set also carries
    // VARIANT_TRUE.
    if (result != nullptr) *result = VARIANT_TRUE;
    if (!IsOwnSystemTag(systemTag)) {
        DTM_LOG_DEBUG(L"DataSetHandler::OnUnlockDataSet another data set, systemTag = " +
                      wren::WStringOrEmpty(systemTag));
        return S_OK;
    }
    // An unlock of the own tag clears kDataSetLockedByMe too; the next LockDataSet then asks the
    // frame again. The holder becomes the user named here and is not emptied.
    m_lockState = kDataSetNotLocked;
    m_holder = wren::WStringOrEmpty(userName);
    DTM_LOG_INFO(L"DataSetHandler::OnUnlockDataSet systemTag = " + wren::WStringOrEmpty(systemTag) + L", userName = " +
                 m_holder);
    return S_OK;
}

}  // namespace DtmLib
