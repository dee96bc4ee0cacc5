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
// The offline data set changed: every page with a window that shows it reads it again.
inline constexpr int kNotifyOfflineDataChanged = 444;

// The application-data key under which a sheet with unsaved edits publishes (with 333) where Apply
// puts them, and its two values.
inline constexpr wchar_t kDirtyEditsTargetKey[] = L"SET_DIRTY_EDITS_TARGET";
inline constexpr wchar_t kDirtyEditsToDevice[] = L"device";
inline constexpr wchar_t kDirtyEditsToDataSet[] = L"offline";  // the DTM's data set

}  // namespace DtmLib
