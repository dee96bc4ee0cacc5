#pragma once
// DtmGuiControl: the behaviour of the three GUI objects (screen, method and navigation
// container) that the frame embeds as ActiveX controls; DtmGuiImpl<T> (DtmGuiImpl.h) puts the
// COM interfaces and the composite control's window around it.
//
// - Activation (DtmGuiControlActivation.cpp): Init binds the control to the business object and
//   the frame and posts WM_DTM_INIT_ACTIVEX; its handler creates the runtime container (sheet or
//   wizard) that the configured screen factory names for the use case of the function call.
// - Closing (DtmGuiControlClosing.cpp): PrepareToRelease refuses while work is under way, asks
//   about unwritten values, then takes the control apart in order and tells the business object,
//   the frame and the method host.
// - Reads and writes (DtmGuiControlReadWrite.cpp) through IGenericDtm2 with request ids, and
//   their completions (DtmGuiControlCompletion.cpp) through IDtmDataExchange and a posted message.
// - Pages: the runtime container hands PageGui() (PageGuiAdapter over this control) to the pages
//   it creates; their post-processor classes come from postProcessors, filled at initialisation.
//
// Pending callbacks: every request waits in pendingCallbacks (under _CallbackLock) until its
// completion arrives; the completion takes the entry out, fills the callback and posts it to the
// control's window, where it is delivered. A second completion of the same request finds nothing
// and is logged and dropped. An AsyncCallback handed to Read or Write belongs to the control from
// then on: it is deleted after delivery, after a cancel, or when it could not be handed over. A
// SyncCallback belongs to the caller that waits for it; the wrappers take its entry and its posted
// message back after the wait, whatever ended the wait, and then delete it. Posted callbacks are
// tracked, so that a message whose callback was taken back is dropped unread.
//
// User-interface thread only, except ReadAsyncCallback and WriteAsyncCallback (any thread; they
// touch only the pending callbacks under _CallbackLock and post to the window).

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/gui/DtmWindow.h"
#include "DtmLib/gui/PageGuiAdapter.h"
#include "DtmLib/gui/WindowScroller.h"
#include "DtmLib/worker/ReadWriteCallbackInterface.h"
#include "DtmLib/worker/callback.h"

#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/ole/OleControl.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

class CWnd;
class CDialogTemplate;
struct _DTMFunctionCall;

namespace DtmLib {

class UseCaseDefinition;

// Posted to the control's own window by Init; starts the deferred initialisation.
inline constexpr UINT WM_DTM_INIT_ACTIVEX = WM_USER + 333;
// Posted to the method host's window to ask it to close.
inline constexpr UINT WM_DTM_CLOSE_METHOD_HOST = 12035;
// The write result of a write the frame refused the data-set lock for.
inline constexpr StatusCode kStatusWriteAccessDenied{0x8000002Bu};
// The pause between the two attempts to create the method host.
inline constexpr DWORD kMethodHostRetryDelayMs = 2000;
// The exit code of a method host that lost the business object or was ended by force.
inline constexpr UINT kMethodHostLostExitCode = 1;
// Priorities of the GUI object's requests.
inline constexpr int kGuiSyncPriority = 2;
inline constexpr int kGuiAsyncReadPriority = 0;

// An HRESULT for the log: "0x" and eight hexadecimal digits.
std::wstring HResultText(HRESULT hr);

class DtmGuiControl : public DtmGui, public ReadWriteCallbackInterface {
public:
    DtmGuiControl();
    ~DtmGuiControl() override;

    // ---- IDtmActiveXControl
    HRESULT Init(LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result);
    HRESULT PrepareToRelease(VARIANT_BOOL* result);

    // ---- IDtmContainerControl, IDtmContainerControl1
    HRESULT UserValueChanged(IDtmControl* control);
    HRESULT GetInvokeID(BSTR* invokeId);
    HRESULT Notify(int code);
    HRESULT NotifyPage(int first, LPWSTR page, int last);
    HRESULT GetFunctionId(LONG* functionId);
    HRESULT RefreshWindow();
    HRESULT RefreshItems(SAFEARRAY** items);
    HRESULT LaunchUI(int functionId);
    HRESULT IsBusy(VARIANT_BOOL* busy);
    HRESULT CloseContainerControl();

    // ---- IDtmDataExchange (any thread)
    HRESULT ReadAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status);
    HRESULT WriteAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status);

    // ---- Window messages (handled by DtmGuiImpl's message map)
    LRESULT OnInitActiveX(BOOL& handled);
    LRESULT OnAsyncReadCallback(LPARAM callback);
    LRESULT OnAsyncWriteCallback(LPARAM callback);
    // The window goes: a method gives the method mutex back (its host has ended), and a hosted
    // window still there (the host ended without PrepareToRelease) goes with its pages.
    void OnDestroyWindow();
    void OnSize();
    void OnMove();
    void OnHScroll(UINT code);
    void OnVScroll(UINT code);
    HBRUSH BackgroundBrush() const { return _BackgroundBrush; }

    // ---- DtmGui
    // A method's close request: unless work is under way, asks about unwritten values and has the
    // business object close the control. In the method host a business object that cannot be
    // reached, or a device that stopped answering, lets the user end the host (as a failure).
    void Close() override;
    void Launch() override;
    long Read(SAFEARRAY* items, std::wstring requestId, Callback* callback, int priority) override;
    long Write(SAFEARRAY* values, std::wstring requestId, Callback* callback, int priority) override;
    void CancelCallback(std::wstring requestId) override;
    long ShowUserMessage(wchar_t* kind, wchar_t* buttons, wchar_t* defaultButton, wchar_t* title, wchar_t* text,
                         BSTR* answer) override;
    long WriteItemsAsync(ItemValueCollection& values, ItemResultCollection& results,
                         ReadWriteCallbackInterface* receiver) override;
    long ReadItem(std::wstring requestId, const Item& item, ItemValueResult& result) override;
    long ReadItems(std::wstring requestId, ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteItem(ItemValue& value, ItemResult& result) override;
    long WriteItems(ItemValueCollection& values, ItemResultCollection& results) override;
    ItemCollection GetFeatureRelationItems(std::vector<std::wstring> featureNames) override;
    ItemCollection GetFeatureListItems(std::wstring list) override;
    bool IsDeviceConnected() override;
    // 1 in the DTM's own method host while the business object answers; 0 outside it. A lost
    // business object is shown in a message box and ends the host as a failure
    // (kMethodHostEnded).
    int CheckMethodHostConnection() override;
    // Whether the application data "PARAM_GET_CONNECTION_STATUS" reads as the integer 1.
    bool IsConnected();
    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteDataToCache(ItemValueCollection values) override;
    using DtmGui::ReadDataFromCache;
    using DtmGui::ReadItem;
    using DtmGui::WriteDataToCache;

    // Fills postProcessors with the classes of _PostProcessorSet that are loaded.
    void RegisterPostProcessors() override;
    // The service the control's pages read and write through.
    IPageGui& PageGui() { return _PageGui; }

    // Queues an asynchronous read whose completion reaches receiver on the window thread; S_OK
    // when it was queued, S_FALSE for no item, else the failure.
    long AsyncReadItems(std::wstring requestId, ItemCollection& items, ReadWriteCallbackInterface* receiver);
    // The same under "<prefix>::<new GUID>", for the control's own ReadCallbackFunc.
    long AsyncReadItemsLocal(std::wstring prefix, ItemCollection& items);

    // ---- ReadWriteCallbackInterface: the control's own completions. A read tagged
    // "PrepareToLaunch::<use case>" creates the view of that use case, unless the control was
    // released or another use case was prepared since.
    void ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode status) override;
    void WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode status) override;

    // ---- Hooks of the three classes (the navigation container overrides some).
    virtual void UnInitialize() {}
    virtual void SetCurrentModule() {}
    virtual void InitializeControl();
    virtual int UnInitializeControl();
    virtual void StopSubscription();
    virtual void InitmateFrameAppToCloseActiveXControl();
    virtual void InitmateMethodHostToCloseActiveXControl();
    virtual void InitmateDtmBoCloseingActiveXControl();

    // Activation steps. PrepareToLaunch reads the items the use case's features and page
    // conditions depend on and creates the view when they arrive (at once when there are none).
    VARIANT_BOOL Initialize();
    VARIANT_BOOL CreateView();
    VARIANT_BOOL ChangeView();
    UseCaseDefinition* GetUseCaseDefinition();
    void PrepareToLaunch();
    int CreateRuntimeContainer();
    SIZE GetMaxSize();
    SIZE GetDialogTemplateSize(const std::wstring& path, int dialogId);
    bool LoadDialogTemplate(const std::wstring& path, CDialogTemplate& dialogTemplate, int dialogId);
    void RelayoutScreenWindow();

    // Closing steps. SaveDirtyItems asks the user about unwritten edits: 0 keeps the user interface
    // open (Cancel, no answer, or Yes with an edit that was not written), 1 lets it close.
    int SaveDirtyItems();
    int ApplyDirtyItems();
    void FinalClose();
    // The window's PrepareToRelease, once per window: a method tells what stays in the device (and
    // writes its last settings) once, whether the release or the window's end asks first.
    void PrepareWindowToRelease();
    void CancelPendingCallbacks();
    void ShowMethodRunningMessage();
    void ShowIOInProgressMessage();

    // The user-message keyword table (FDT keyword to message-box style or answer).
    const std::map<std::wstring, int>& UserMessageMap() const { return _UserMessageMap; }
    // Pending callbacks (tests).
    std::size_t PendingCallbackCountForTesting();
    std::size_t PostedCallbackCountForTesting();

    // ---- Members (see the class comment).
    CDtmWindow* _DtmWindow = nullptr;
    // The window whose PrepareToRelease ran (null once it is deleted).
    CDtmWindow* _PreparedWindow = nullptr;
    int _NavigationLeft = 0;
    int _NavigationWidth = 0;
    CWnd* _Wnd = nullptr;
    CWnd* _NavigationWindow = nullptr;
    CComPtr<_DTMFunctionCall> _FunctionCallPtr;
    bool _IsMethodHostMode = false;
    bool _ForceClose = false;
    bool _Initializing = false;
    unsigned long _CallbackTimeOut = kDefaultCallbackTimeoutMs;
    int _CloseAttempts = 0;
    HBRUSH _BackgroundBrush = nullptr;
    std::wstring _UserLevel;
    std::wstring _CurrentModule;
    std::wstring _LaunchUseCaseName;
    HANDLE _MethodMutex = nullptr;
    std::unique_ptr<WindowScroller> _ScrollHelper;
    int _IOCallbackCounter = 0;
    CComBSTR _InvokeId;
    CComBSTR _SystemTag;
    CComPtr<IFdtContainer> _ContainerPtr;
    CComPtr<IDtmEvents> _EventsPtr;
    short _FunctionId = 0;
    CComPtr<IGenericDtm> _GenericDtmPtr;
    CComPtr<IGenericDtm2> _GenericDtm2Ptr;
    CWnd* _ScreenObject = nullptr;
    UseCaseDefinition* _UseCase = nullptr;
    std::wstring _OperationalMode;
    std::wstring _AppPath;
    std::wstring _AppDataPath;
    DtmConfigurationHelper _ConfigurationHelper;
    std::atomic<bool> _Active{true};
    std::map<std::wstring, int> _UserMessageMap;
    // The post-processor classes the control registers (the screen container's by default).
    PostProcessorSet _PostProcessorSet = PostProcessorSet::Screen;

protected:
    // The control's own window, its IUnknown and its IDtmContainerControl (from DtmGuiImpl).
    virtual HWND ControlWindow() const = 0;
    virtual CComPtr<IUnknown> OCXGetIUnknown();
    virtual CComPtr<IOleClientSite> ControlClientSite() = 0;

private:
    struct Completion;
    HRESULT Complete(bool read, SAFEARRAY* results, LPWSTR requestId, ULONG status);
    LRESULT Deliver(bool read, LPARAM lParam);
    // Posts a filled callback to the window (under _CallbackLock); false when the post failed.
    bool PostCallback(UINT message, Callback* callback);
    // Cancels a callback and posts it, for the window thread to drop.
    void Retire(UINT message, Callback* callback);
    // Takes a callback back from the map and the posted messages (under _CallbackLock).
    void Forget(Callback* callback);
    // Cancels a callback that leaves the control's hands, and deletes it when it is the control's.
    static void Discard(Callback* callback);
    CComPtr<IRecordInfo> RecordInfo(const wchar_t* recordName, HRESULT* hr);
    void AddCallback(const std::wstring& requestId, Callback* callback);
    HRESULT WaitSync(bool read, SAFEARRAY* array, const std::wstring& requestId, SyncCallback& callback);
    void ClearUserInterfaceRecord();
    void CloseMethodMutex();
    void ReleaseWithoutWindow();
    HWND ParentOfControlWindow() const;

    // Callbacks posted to the window and not delivered yet.
    std::set<Callback*> m_posted;
    PageGuiAdapter _PageGui{*this};
};

}  // namespace DtmLib
