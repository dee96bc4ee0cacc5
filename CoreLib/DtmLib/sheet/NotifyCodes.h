#pragma once
// The notification codes the business object sends an open user interface
// (IDtmContainerControl::Notify), which its sheet carries out.

namespace DtmLib {

// Every page with a window reads its items again.
inline constexpr int kNotifyRefresh = 0;
inline constexpr int kNotifyApplyAll = 111;
inline constexpr int kNotifyRedraw = 222;
// The sheet publishes whether it holds unsaved edits (kCheckIsDirtyKey).
inline constexpr int kNotifyPublishDirty = 333;

}  // namespace DtmLib
