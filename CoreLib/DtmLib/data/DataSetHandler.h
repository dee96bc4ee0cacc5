#pragma once
// DataSetHandler: this DTM's view of the frame's data-set lock. The business object asks it for
// the lock before it changes the instance's data set and gives the lock back afterwards; it
// forwards the frame's lock and unlock notifications to it.
//
// The frame's container is fetched from the Global Interface Table for every request; the
// handler holds no frame pointer between calls. Notifications count only when they name this
// DTM's own system tag: another instance's lock or unlock leaves the state alone.
//
// User-interface thread only.

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/Bstr.h"
#include "platform/com/ComPtr.h"
#include "platform/gendtm/GenericDtm.h"

#include <string>

namespace DtmLib {

enum DataSetLockState : int {
    kDataSetNotLocked = 0,
    kDataSetLockedByMe = 1,
    kDataSetLockedByOther = 2,
};

class DataSetHandler {
public:
    // containerCookie is the table's cookie of the frame's IFdtContainer; the system tag is copied.
    DataSetHandler(IGlobalInterfaceTable* table, unsigned long containerCookie, IGenericDtm* genericDtm,
                   wchar_t* systemTag);
    virtual ~DataSetHandler();

    DataSetHandler(const DataSetHandler&) = delete;
    DataSetHandler& operator=(const DataSetHandler&) = delete;

    // True when this DTM holds the lock afterwards. The frame is asked only in state 0.
    bool LockDataSet();
    // True when the state is 0 afterwards. The frame is asked whatever the state is.
    bool UnlockDataSet();
    // The frame's notification that a user locked a data set: E_FAIL (and no change) while this
    // DTM holds the lock, else S_OK.
    long OnLockDataSet(wchar_t* systemTag, wchar_t* userName);
    // The frame's notification that a user unlocked a data set; *result is VARIANT_TRUE.
    long OnUnlockDataSet(wchar_t* systemTag, wchar_t* userName, short* result);

    DataSetLockState GetLockState() const { return m_lockState; }
    // The user named by the last notification of this DTM's data set.
    const std::wstring& GetHolder() const { return m_holder; }

private:
    bool IsOwnSystemTag(const wchar_t* systemTag) const;

    std::wstring m_holder;
    DataSetLockState m_lockState = kDataSetNotLocked;
    BSTR m_systemTag = nullptr;
    CComPtr<IGenericDtm> m_genericDtm;
    CComPtr<IGlobalInterfaceTable> m_table;
    unsigned long m_containerCookie;
};

}  // namespace DtmLib
