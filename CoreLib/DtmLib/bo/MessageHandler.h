#pragma once
// IMessageHandler: the receiver of the messages posted to the device DTM's hidden window.
//
// Called on the window's thread (the user-interface thread).

#include "platform/windows/WinUser.h"

namespace DtmLib {

// The deferred close of a user-interface control: lParam is a heap-allocated std::wstring
// holding the control's invoke id, which the receiver deletes.
inline constexpr UINT WM_DTM_CLOSE_ACTIVEX = WM_USER + 1235;
// Method hosts whose deliveries failed are to be dropped; no parameter.
inline constexpr UINT WM_DTM_DROP_METHOD_HOSTS = WM_USER + 1236;
// The device stopped answering (the transaction manager aborted the communication); no parameter.
inline constexpr UINT WM_DTM_DEVICE_LOST = WM_USER + 1237;
// The offline data set changed (a write, an upload, a load); no parameter.
inline constexpr UINT WM_DTM_OFFLINE_DATA_CHANGED = WM_USER + 1238;

class IMessageHandler {
public:
    virtual void HandleMessage(UINT message, void* parameter) = 0;

protected:
    ~IMessageHandler() = default;
};

}  // namespace DtmLib
