#pragma once
// PageGuiAdapter: the read/write service a GUI object offers the pages it hosts (IPageGui), over
// the GUI object's own operations. Each DtmGuiControl holds one and hands it to its pages through
// the runtime container (CDtmWindow::pageGui).
//
// Asynchronous reads: the page hands over an AsyncCallback, which the GUI object owns from then
// on (deleted after delivery, after a cancel, or at once when the read cannot be queued). A
// SyncCallback cannot be handed over, since its waiter owns it: Read refuses it (E_INVALIDARG)
// and leaves it alone, as it does a null callback (E_POINTER).
//
// User-interface thread only (the GUI object's window thread).

#include "DtmLib/page/PageOwner.h"

namespace DtmLib {

class DtmGuiControl;

class PageGuiAdapter final : public IPageGui {
public:
    explicit PageGuiAdapter(DtmGuiControl& control) : m_control(control) {}
    PageGuiAdapter(const PageGuiAdapter&) = delete;
    PageGuiAdapter& operator=(const PageGuiAdapter&) = delete;

    HRESULT Read(SAFEARRAY* items, const std::wstring& requestId, Callback* callback, int priority) override;
    HRESULT ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteItems(ItemValueCollection& values, ItemResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteDataToCache(ItemValueCollection values) override;
    HRESULT ShowUserMessage(const std::wstring& kind, const std::wstring& buttons, const std::wstring& defaultButton,
                            const std::wstring& title, const std::wstring& text, std::wstring& answer) override;
    bool IsConnected() override;
    // A screen needs no check; the method host's check belongs to the GUI object
    // (CheckMethodHostConnection).
    void CheckHostConnection() override;
    // Sets the GUI object's updateInProgress.
    void SetBusy(bool busy) override;
    // From the GUI object's post-processor registry.
    CRuntimeClass* FindPostProcessor(const std::wstring& name) override;
    using IPageGui::ReadItems;
    HRESULT ReadItems(const std::wstring& requestId, ItemCollection& items,
                      ItemValueResultCollection& results) override;
    void CancelRequest(const std::wstring& requestId) override;
    void Close() override;
    int CheckMethodHostConnection() override;

private:
    DtmGuiControl& m_control;
};

}  // namespace DtmLib
