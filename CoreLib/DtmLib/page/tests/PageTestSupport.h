#pragma once
// Support of the page tests.
//
// FakePageGui stands for the GUI object and the sheet that own a page: it answers the page's
// reads and writes from a worker thread of its own (scripted responders), and hands the
// completions back as the GUI object does, posted to a window of the page's thread
// (WM_DTM_READ_CALLBACK / WM_DTM_WRITE_CALLBACK). Synchronous reads and writes wait with the
// page's messages flowing. Settle pumps until every answer asked for has been delivered.
//
// PageFixture builds a page of template 2001 or 2002 in a modeless platform property sheet,
// bound to a fake business object that serves the fixture configuration
// (data/PageConfiguration.xml) and its English texts, with the test controls of testsupport/.

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/page/DtmPostProcessorBase.h"
#include "DtmLib/page/DtmPropertyPage.h"
#include "DtmLib/page/PostProcessorRegistry.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/TestDtmControls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wren::test {

inline constexpr UINT kFullPageTemplate = 2001;
inline constexpr UINT kSmallPageTemplate = 2002;
inline constexpr UINT kHiddenSlotPageTemplate = 2003;
// A page taller than the default visible height: its lowest control (kTallPageLowest) ends at 700.
inline constexpr UINT kTallPageTemplate = 2004;
inline constexpr int kTallPageLowest = 1199;

struct PageReadRequest {
    std::wstring requestId;
    int priority;
    std::vector<std::wstring> items;
};

struct PageMessage {
    std::wstring kind;
    std::wstring title;
    std::wstring text;
};

// Any thread may call the responders (the worker does); everything else: the page's thread.
class FakePageGui : public DtmLib::IPageGui, public DtmLib::IPageWindow {
public:
    using ReadResponder = std::function<DtmLib::ItemValueResultCollection(const DtmLib::ItemCollection&)>;
    using WriteResponder = std::function<DtmLib::ItemResultCollection(const DtmLib::ItemValueCollection&)>;

    FakePageGui();
    ~FakePageGui();
    FakePageGui(const FakePageGui&) = delete;
    FakePageGui& operator=(const FakePageGui&) = delete;

    // Default: every item read gives its value from Values() (status 0), or fails
    // (0x80000000) when it has none; every write succeeds.
    void SetReadResponder(ReadResponder responder);
    void SetWriteResponder(WriteResponder responder);
    // Values the default read responder answers.
    std::map<std::wstring, CComVariant>& Values() { return m_values; }
    // Pumps the calling thread until every request so far has been answered and delivered.
    bool Settle();

    DtmLib::PostProcessorRegistry registry;
    std::vector<PageReadRequest> reads;
    std::vector<DtmLib::ItemValueCollection> writes;
    std::vector<PageMessage> messages;
    std::vector<bool> busy;
    std::vector<bool> initializing;
    std::vector<std::vector<std::wstring>> cacheWrites;
    // Non-zero: a write fails as a whole with this code, every item failed with writeFailureText
    // (as the GUI object answers a write it could not hand over or that timed out).
    long writeFailure = 0;
    std::wstring writeFailureText;
    int hostChecks = 0;
    bool connected = true;
    DtmLib::UseCaseDefinition* useCase = nullptr;
    // Runs inside WriteDataToCache (a configured function may close the page there).
    std::function<void()> onCacheWrite;

    // IPageGui
    HRESULT Read(SAFEARRAY* items, const std::wstring& requestId, DtmLib::Callback* callback, int priority) override;
    HRESULT ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override;
    long WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results) override;
    DtmLib::StatusCode ReadDataFromCache(DtmLib::ItemCollection& items,
                                         DtmLib::ItemValueResultCollection& results) override;
    long WriteDataToCache(DtmLib::ItemValueCollection values) override;
    HRESULT ShowUserMessage(const std::wstring& kind, const std::wstring& buttons, const std::wstring& defaultButton,
                            const std::wstring& title, const std::wstring& text, std::wstring& answer) override;
    bool IsConnected() override { return connected; }
    void CheckHostConnection() override { ++hostChecks; }
    void SetBusy(bool flag) override { busy.push_back(flag); }
    CRuntimeClass* FindPostProcessor(const std::wstring& name) override { return registry.Find(name); }
    // IPageWindow
    void SetInitializing(bool flag) override { initializing.push_back(flag); }
    DtmLib::UseCaseDefinition* GetUseCase() override { return useCase; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs job on the worker; the job posts its completion to the window.
    void Enqueue(std::function<void()> job);
    void Work();

    HWND m_window = nullptr;
    std::map<std::wstring, CComVariant> m_values;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stop = false;
    ReadResponder m_readResponder;
    WriteResponder m_writeResponder;
    std::atomic<int> m_pending{0};
    std::thread m_worker;
};

// A page that records its hooks.
class TestPage : public DtmLib::DtmPropertyPage {
public:
    explicit TestPage(UINT templateId) : DtmLib::DtmPropertyPage(templateId) {}
    void ProcessCustomReadResponse(std::wstring requestId, DtmLib::ItemValueResultCollection& results) override
    {
        customResponses.push_back(requestId + L":" + std::to_wstring(results.size()));
    }
    void PreProcessReadResponse(DtmLib::ItemValueResultCollection&) override { ++preProcessed; }
    void SetPageHeights(unsigned short content, unsigned short visible)
    {
        _PageHeight = content;
        _VisibleHeight = visible;
    }
    int ScrollPage() const { return _ScrollPage; }
    std::vector<std::wstring> customResponses;
    int preProcessed = 0;
};

// A post-processor in class form: records what it was given.
class TestRecordingPostProcessor : public DtmLib::DtmPostProcessorBase {
    DECLARE_DYNCREATE(TestRecordingPostProcessor)
public:
    void Execute() override;
    static std::vector<std::pair<std::size_t, DtmLib::DtmUIBase*>>& Runs();
};

// The container of the page's controls: hands a user's edit to the page.
class FakeContainer : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDtmContainerControl> {
public:
    BEGIN_COM_MAP(FakeContainer)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmContainerControl)
    END_COM_MAP()
    DtmLib::DtmPropertyPage* page = nullptr;
    int refreshes = 0;
    STDMETHOD(UserValueChanged)(IDtmControl* control) override
    {
        if (page != nullptr) page->UserValueChanged(control);
        return S_OK;
    }
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override
    {
        *invokeId = nullptr;
        return S_OK;
    }
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* functionId) override
    {
        *functionId = 0;
        return S_OK;
    }
    STDMETHOD(RefreshWindow)() override
    {
        ++refreshes;
        return S_OK;
    }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int) override { return S_OK; }
    STDMETHOD(IsBusy)(VARIANT_BOOL* isBusy) override
    {
        *isBusy = VARIANT_FALSE;
        return S_OK;
    }
};

// The path of a file of the page tests' data folder.
std::wstring PageDataPath(const std::wstring& fileName);

// The calls recorded by the test module of configured functions, and the answers it gives.
std::vector<std::string>& ModuleCalls();
std::map<std::string, int>& ModuleAnswers();

class PageFixture : public ::testing::Test {
protected:
    PageFixture();
    ~PageFixture() override;

    // Creates the page of the template in a new sheet, bound as the owner binds it (the screen
    // "TestScreen" unless another is given, empty for none); its first activation has run.
    void OpenPage(UINT templateId = kFullPageTemplate, const std::wstring& screen = L"TestScreen",
                  bool canSubscribe = true, const std::wstring& userLevel = L"engineer");
    // Closes the sheet (the page is destroyed with it).
    void ClosePage();
    TestDtmControl& Control(const std::wstring& name, std::size_t index = 0);
    // The record of calls of the control to one method.
    std::vector<RecordedCall> CallsOf(const std::wstring& name, const std::wstring& method, std::size_t index = 0);
    // Applies the page as its sheet does (the page's OnApply).
    BOOL Apply();

    // The content height OpenPage gives the next page, in dialog units (its visible height is the
    // default 361).
    unsigned short pageHeight = DtmLib::kDefaultPageHeight;
    TestDtmControlClasses classes;
    CComPtr<FakeGenericDtm> dtm;
    DtmLib::DtmConfigurationHelper helper;
    FakePageGui gui;
    CComObject<FakeContainer>* container = nullptr;
    std::unique_ptr<TestPage> page;
    std::unique_ptr<CPropertySheet> sheet;
};

}  // namespace wren::test
