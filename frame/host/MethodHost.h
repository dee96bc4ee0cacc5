#pragma once
// MethodHost: the DTM's method host "DTM.ActiveXHost", served by the reference frame from its own
// process. Each host object runs a thread of its own: a single-threaded apartment with a top-level
// window that holds the method's GUI object (created by the DTM's ProgID "DTMWrenRev1.DtmMethod" in
// the platform's ActiveX container) and a message loop.
//
// The host object itself lives on the thread that created it (the frame's user-interface thread):
// Init hands the business object's IDtm to the host thread through the Global Interface Table, so
// the GUI object reaches the business object through the platform's proxies; calls that need the
// host thread run there while the caller keeps serving calls into its own apartment.
//
// Calls on the host thread go to its window as messages, so that they also run while a modal loop
// (a message box, a dialog of the method) has the thread.
//
// The reference frame's view follows the hosts running in this process (RunningMethodHost): it
// shows the newest one's window, gives it the script's input and comes back when it ends.
//
// The host ends (window destroyed, GUI object released, thread ended) when its GUI object posts
// WM_DTM_CLOSE_METHOD_HOST (12035) to the window that holds it, when CloseActiveXHostWindow closes
// it, or when the GUI object ends the host (wren::EndHost, the host thread's end hook: the frame's
// process goes on). Afterwards GetProcessId and Activate fail with RPC_E_DISCONNECTED. A host whose
// last reference goes while it runs is asked to end and ends on its own (the release does not wait
// for it: it may come inside a call the host thread waits for); WaitForReleasedMethodHosts waits.
//
// User-interface thread of the creator (IActiveXHost); the host thread is the object's own.

#include "platform/activation/ComModule.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ActiveXHost.h"
#include "platform/windows/WinUser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace wren::frame {

DECLARE_CLSID(WrenMethodHost, "5E0B7C2A-6D41-4F3B-9A8E-2C1D7B4E9F60");

// Posted by a method's GUI object to the window that holds it: the method has ended.
inline constexpr UINT WM_METHOD_HOST_CLOSE = 12035;
// The ProgID of the method's GUI object that a host creates.
inline constexpr wchar_t kMethodGuiProgId[] = L"DTMWrenRev1.DtmMethod";

// Writes (or removes) the ProgID "DTM.ActiveXHost" for the class served by ServeMethodHost.
LONG RegisterMethodHostProgId(bool add);
// Makes the class available to CoCreateInstance in this process; *cookie for CoRevokeClassObject.
HRESULT ServeMethodHost(DWORD* cookie);
// The class-table row of the host (for ServeMethodHost and tests).
const ComClassEntry& MethodHostClass();

struct MethodHostState;

// A host running in this process as the frame's view sees it; any thread.
class RunningMethodHost {
public:
    explicit RunningMethodHost(std::shared_ptr<MethodHostState> state) : m_state(std::move(state)) {}

    // The host's top-level window (null once it has ended) and its title.
    HWND Window() const;
    std::wstring Title() const;
    bool HasEnded() const;
    bool Is(const RunningMethodHost& other) const { return m_state == other.m_state; }

    // Runs fn on the host thread while `pumpUntil` keeps the caller's own messages flowing until
    // the predicate it is given holds (or it gives up). Answers whether fn ran to its end.
    bool Run(std::function<void()> fn, const std::function<void(const std::function<bool()>&)>& pumpUntil) const;
    // Closes the host as the user closing its window does: the GUI object is asked first and may
    // refuse. Answers whether the host closes.
    bool Close(const std::function<void(const std::function<bool()>&)>& pumpUntil) const;

private:
    std::shared_ptr<MethodHostState> m_state;
};

// The host started last among those whose window is still up, if any.
std::optional<RunningMethodHost> NewestRunningMethodHost();

// Waits, serving the caller's apartment, until the threads of the hosts whose last reference went
// while they ran have ended (at most timeoutMs); false when one is still running.
bool WaitForReleasedMethodHosts(DWORD timeoutMs);

class MethodHost : public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<MethodHost, &CLSID_WrenMethodHost>,
                   public IDispatchImpl<IActiveXHost> {
public:
    BEGIN_COM_MAP(MethodHost)
        COM_INTERFACE_ENTRY(IActiveXHost)
        COM_INTERFACE_ENTRY2(IDispatch, IActiveXHost)
    END_COM_MAP()

    MethodHost();
    virtual ~MethodHost();

    STDMETHOD(Init)(BSTR invokeId, BSTR functionCall, BSTR hostDescription, IDtm* dtm, VARIANT_BOOL* result) override;
    STDMETHOD(CloseActiveXHostWindow)(VARIANT_BOOL force, VARIANT_BOOL* closed) override;
    STDMETHOD(Activate)() override;
    STDMETHOD(GetProcessId)(LONG* processId) override;

    // The host's top-level window (null before Init and after the end), the code the host ended
    // with (0 while it runs or after a normal end) and whether it has ended.
    HWND WindowForTesting() const;
    UINT ExitCodeForTesting() const;
    bool HasEndedForTesting() const;
    // Waits, serving the caller's apartment, until the host thread has ended.
    void WaitForEndForTesting();
    // Runs fn on the host thread (as its own message loop would) and waits, serving the caller's
    // apartment; false when the host has ended.
    bool RunOnHostForTesting(std::function<void()> fn) { return RunOnHost(std::move(fn)); }

private:
    // Runs fn on the host thread and waits for it; false when the host has ended.
    bool RunOnHost(std::function<void()> fn);

    std::shared_ptr<MethodHostState> m_state;
};

}  // namespace wren::frame
