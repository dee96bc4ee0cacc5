#pragma once
// CDtmWindow: the interface through which a GUI object drives the runtime container it hosts in
// its own window (the screen property sheet or a method wizard). A second base beside the
// container's MFC window class. The GUI object creates the container from its run-time class,
// fills the members below, calls SetAppPath, Initialize and Create, then talks to it only
// through this interface, and on release calls IsParameterChanged, PrepareToRelease, Destroy and
// deletes it through the virtual destructor.
//
// Most operations have an empty or constant default; PrepareToRelease has none.
//
// User-interface thread only.

#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"

#include <string>

class CWnd;
struct IDtmControl;

namespace DtmLib {

class DtmConfigurationHelper;
class DtmGui;
class IPageGui;
class ItemCollection;
class UseCaseDefinition;

class CDtmWindow {
public:
    CDtmWindow() = default;
    virtual ~CDtmWindow();
    CDtmWindow(const CDtmWindow&) = delete;
    CDtmWindow& operator=(const CDtmWindow&) = delete;

    virtual void SetAppPath(std::wstring path);
    // Asks the owning GUI object to close.
    virtual void Close();
    // Writes the changed values of every page.
    virtual void OnButtonApplyAll() {}
    virtual long Notify(int /*code*/) { return 0; }
    virtual long NotifyPage(int /*unused*/, wchar_t* /*pageName*/, int /*mode*/) { return 0; }
    virtual void StopSubscription() {}
    virtual bool PrepareToRelease() = 0;
    // 1 when a page wrote values to the device since the container was opened.
    virtual int IsParameterChanged() { return 0; }
    // Creates the container's window as a visible child of parent; 1 on success.
    virtual BOOL Create(CWnd* /*parent*/) { return 1; }
    virtual void Initialize() {}
    virtual void Destroy() {}
    // True while a page holds values the user changed and that were not written.
    virtual bool IsDirty() { return false; }
    // Whether Apply writes those values to the device; false when every page that holds them
    // keeps them in the DTM's data set instead (the offline data set, the DTM's own parameters).
    virtual bool DirtyEditsGoToDevice() { return true; }
    virtual long UserValueChanged(IDtmControl* /*control*/) { return 0; }
    virtual void RefreshItems(ItemCollection& /*items*/) {}
    virtual bool HasPage(const std::wstring& /*screenName*/) { return false; }
    virtual void ActivatePageByName(const std::wstring& /*screenName*/) {}
    virtual void MarkReleasing() { releasing = true; }
    virtual int IsBusy() { return busy; }
    virtual int SetBusy(int value)
    {
        busy = value;
        return busy;
    }

    // Counted assignments of the interface members.
    void SetGenericDtm(CComPtr<IGenericDtm> dtm) { genericDtm = dtm; }
    void SetDtmEvents(CComPtr<IDtmEvents> events) { dtmEvents = events; }
    void SetContainerControl(CComPtr<IDtmContainerControl> control) { containerControl = control; }

    int busy = 0;
    DtmGui* readWrite = nullptr;
    // The read/write service of the owning GUI object for the pages the container creates.
    IPageGui* pageGui = nullptr;
    int nonTabUseCase = 0;
    int functionId = 0;
    UseCaseDefinition* useCase = nullptr;
    CComPtr<IGenericDtm> genericDtm;
    CComPtr<IDtmEvents> dtmEvents;
    std::wstring appPath;
    bool releasing = false;
    std::wstring userLevel;
    CComPtr<IDtmContainerControl> containerControl;
    DtmConfigurationHelper* configurationHelper = nullptr;
};

}  // namespace DtmLib
