#pragma once
// What the display labels, buttons and picture buttons share: the error texts their handlers log,
// the launch of a DTM function by launch type, their tooltip window and typed reads of their
// persisted keys.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Picture.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/usercontrol/PropertyBag.h"
#include "platform/windows/WinUser.h"

#include <string>
#include <string_view>

namespace wren::controls {

// How a click starts a DTM function by its id; other values start nothing.
inline constexpr LONG kLaunchActiveX = 0;      // IGenericDtm::OpenActiveXControl
inline constexpr LONG kLaunchDialog = 1;       // IGenericDtm::OpenDialogActiveXControl
inline constexpr LONG kLaunchContainerUI = 2;  // IDtmContainerControl::LaunchUI

// Run-time error numbers the controls raise themselves.
inline constexpr LONG kErrObjectNotSet = 91;

// The tooltip every control of this family builds.
inline constexpr LONG kControlTooltipMaxWidth = 400;
inline constexpr LONG kControlTooltipVisibleTime = 10000;
inline constexpr LONG kControlTooltipDelayTime = 500;

// The DISPID of the member in slot slot (counting from 0) of a control's default interface.
constexpr DISPID PropertySlot(int slot) { return 0x68030000 + slot; }
constexpr DISPID MethodSlot(int slot) { return 0x60030000 + slot; }

inline VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }
std::wstring TextOf(BSTR text);
template <class I>
[[nodiscard]] HRESULT CopyObject(I* object, I** out)
{
    if (out == nullptr) return E_POINTER;
    *out = object;
    if (object != nullptr) object->AddRef();
    return S_OK;
}

// Forgets the thread's pending error (Err and the error information a callee left), so that a
// handler's log line describes only what fails after it.
void ClearErrorState();
// A handler's log line: message, the error's number in decimal, separator, its description; the
// error is taken from hr (Err().Catch) and cleared. Without a logger nothing is written.
void LogHandledError(_Logger* logger, std::wstring_view message, HRESULT hr);
// The tooltip set-up's form of the same line (":" between number and description).
void LogTooltipError(_Logger* logger, std::wstring_view message, HRESULT hr);

// Starts functionId as launchType says; an absent business object or container is the run-time
// error 91, a failing call its result. Other launch types start nothing and succeed.
[[nodiscard]] HRESULT LaunchFunction(LONG launchType, IGenericDtm* dtm, IDtmContainerControl* container,
                                     LONG functionId);

// Destroys the window tooltip holds (made on first use) and, when build is set, makes a new one on
// parent that shows text over tool (400 pixels wide at most, 10 s, after 0.5 s). A failing step is
// logged in the tooltip form with message and the set-up goes on with the next step.
void RebuildTooltip(CComPtr<_cTooltip>& tooltip, HWND parent, HWND tool, const std::wstring& text, bool build,
                    _Logger* logger, std::wstring_view message);
// Destroys the tooltip window (if any) and releases the object.
void EndTooltip(CComPtr<_cTooltip>& tooltip);

// Typed reads of a persisted key (absent: the default); a value that does not convert fails.
[[nodiscard]] HRESULT ReadText(PropertyBag& bag, std::wstring_view key, const std::wstring& fallback,
                               std::wstring* value);
[[nodiscard]] HRESULT ReadLong(PropertyBag& bag, std::wstring_view key, LONG fallback, LONG* value);
[[nodiscard]] HRESULT ReadShort(PropertyBag& bag, std::wstring_view key, SHORT fallback, SHORT* value);
[[nodiscard]] HRESULT ReadBool(PropertyBag& bag, std::wstring_view key, bool fallback, VARIANT_BOOL* value);
// A picture key (absent: no picture, *picture null); a value that is no picture fails.
[[nodiscard]] HRESULT ReadPicture(PropertyBag& bag, std::wstring_view key, IPictureDisp** picture);

// Writes of the same kinds (nothing for a value equal to its default).
[[nodiscard]] HRESULT WriteText(PropertyBag& bag, std::wstring_view key, const std::wstring& value,
                                const std::wstring& fallback);
[[nodiscard]] HRESULT WriteLong(PropertyBag& bag, std::wstring_view key, LONG value, LONG fallback);
[[nodiscard]] HRESULT WriteShort(PropertyBag& bag, std::wstring_view key, SHORT value, SHORT fallback);
[[nodiscard]] HRESULT WriteBool(PropertyBag& bag, std::wstring_view key, VARIANT_BOOL value, bool fallback);
// The picture's image under the key; nothing for no picture.
[[nodiscard]] HRESULT WritePicture(PropertyBag& bag, std::wstring_view key, IPictureDisp* picture);

}  // namespace wren::controls
