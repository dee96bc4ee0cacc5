/*
 * Passes the calls of hosted pages on to the GUI object behind m_control, for the most part as one
 * call with unchanged arguments. The adapter holds nothing but that reference, so results, error
 * codes and connection state are the GUI object's, and that object must outlive the adapter. Work
 * is added where the two sides differ: Read turns away callbacks it cannot hand over, the shorter
 * ReadItems makes up a request id, and ShowUserMessage converts texts both ways.
 */
#include "DtmLib/gui/PageGuiAdapter.h"

#include "DtmLib/gui/DtmGuiControl.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"

namespace DtmLib {

HRESULT PageGuiAdapter::Read(SAFEARRAY* items, const std::wstring& requestId, Callback* callback, int priority)
{
    // The null test has to come first, since the next one already calls through the pointer.
    if (callback == nullptr) return E_POINTER;
    if (!callback->IsAsynchronous()) {
        DTM_LOG_ERROR(L"PageGuiAdapter::Read a waiting callback cannot be handed over " + requestId);
        return E_INVALIDARG;
    }
    return m_control.Read(items, requestId, callback, priority);
}

HRESULT PageGuiAdapter::ReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    // The generated id is not given back, so a caller that may want CancelRequest later needs the
    // overload that takes an id.
    return m_control.ReadItems(CreateGuidString(), items, results);
}

long PageGuiAdapter::WriteItems(ItemValueCollection& values, ItemResultCollection& results)
{
    return m_control.WriteItems(values, results);
}

StatusCode PageGuiAdapter::ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results)
{
    return m_control.ReadDataFromCache(items, results);
}

long PageGuiAdapter::WriteDataToCache(ItemValueCollection values)
{
    return m_control.WriteDataToCache(std::move(values));
}

HRESULT PageGuiAdapter::ShowUserMessage(const std::wstring& kind, const std::wstring& buttons,
                                        const std::wstring& defaultButton, const std::wstring& title,
                                        const std::wstring& text, std::wstring& answer)
{
    // The GUI object takes modifiable texts; it gets copies.
    std::wstring texts[] = {kind, buttons, defaultButton, title, text};
    CComBSTR pressed;
    const HRESULT hr = m_control.ShowUserMessage(texts[0].data(), texts[1].data(), texts[2].data(), texts[3].data(),
                                                 texts[4].data(), &pressed);
    // Runs whatever hr says, so answer is overwritten after a failure too; callers check the
    // result before they use it.
    answer = wren::BstrToWString(pressed);
    return hr;
}

bool PageGuiAdapter::IsConnected() { return m_control.IsDeviceConnected(); }

// The page interface expects no result here; CheckMethodHostConnection below makes the same call
// and returns its number.
void PageGuiAdapter::CheckHostConnection() { static_cast<void>(m_control.CheckMethodHostConnection()); }

void PageGuiAdapter::SetBusy(bool busy) { m_control.updateInProgress = busy; }

CRuntimeClass* PageGuiAdapter::FindPostProcessor(const std::wstring& name)
{
    return m_control.postProcessors.Find(name);
}

HRESULT PageGuiAdapter::ReadItems(const std::wstring& requestId, ItemCollection& items,
                                  ItemValueResultCollection& results)
{
    return m_control.ReadItems(requestId, items, results);
}

void PageGuiAdapter::CancelRequest(const std::wstring& requestId) { m_control.CancelCallback(requestId); }

void PageGuiAdapter::Close() { m_control.Close(); }

int PageGuiAdapter::CheckMethodHostConnection() { return m_control.CheckMethodHostConnection(); }

}  // namespace DtmLib
