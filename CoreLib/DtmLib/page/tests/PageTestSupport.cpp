/*
 * Serves a page under test with a fake GUI object and a fixture that opens the page in a real
 * property sheet. A request is recorded on the calling thread, answered by a responder on a worker
 * thread and posted back as a window message, so completions run on the thread that created the
 * window. One counter of pending requests spans that whole path, and Settle pumps messages until
 * it is back at zero. The fixture prepares configuration, texts and container before a page opens,
 * and closes the page before they go. Lists kept in statics and in the test module outlive a
 * fixture, so its constructor empties them.
 */
#include "PageTestSupport.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/callback.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/HResultChecks.h"
#include "xmldocs/AuditTrial.h"

#include "platform/atl/AtlHost.h"
#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"
#include "platform/windows/MessageWait.h"

#include <fstream>
#include <sstream>

namespace wren::test {

namespace {

constexpr wchar_t kGuiWindowClass[] = L"WrenFakePageGui";

// A file that can't be opened gives an empty string, not an error. Binary mode keeps the bytes as
// they are until Wide converts them from UTF-8.
std::string ReadFile(const std::wstring& path)
{
    std::ifstream in(wren::utf8::FromWide(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::wstring Wide(const std::string& text) { return wren::utf8::ToWide(text); }

// Gives one result per requested item, in request order. With values {tag: "t"} and the items tag
// and units, tag succeeds with "t" and units gets kStatusFailure without a value, so the result
// count still equals the item count.
DtmLib::ItemValueResultCollection AnswerFrom(const std::map<std::wstring, CComVariant>& values,
                                             const DtmLib::ItemCollection& items)
{
    DtmLib::ItemValueResultCollection results;
    for (const DtmLib::Item& item : items) {
        const auto found = values.find(item.name);
        if (found != values.end()) {
            results.Add(DtmLib::ItemValueResult(item.name, found->second, DtmLib::kStatusSuccess));
        } else {
            results.Add(DtmLib::ItemValueResult(item.name, DtmLib::kStatusFailure));
        }
    }
    return results;
}

// A completion on its way from the worker to the window.
struct Delivery {
    DtmLib::Callback* callback;
    // True for the callback handed to Read, which the delivery has to free; false for the
    // synchronous calls, whose callback lives on the caller's stack.
    bool deleteAfter;
};

}  // namespace

IMPLEMENT_DYNCREATE(TestRecordingPostProcessor, DtmLib::DtmPostProcessorBase)

void TestRecordingPostProcessor::Execute() { Runs().emplace_back(results->size(), uiBase); }

// Static because the page creates the post-processor from its runtime class, which leaves a test
// no object to ask. Entries stay until someone clears them.
std::vector<std::pair<std::size_t, DtmLib::DtmUIBase*>>& TestRecordingPostProcessor::Runs()
{
    static std::vector<std::pair<std::size_t, DtmLib::DtmUIBase*>> runs;
    return runs;
}

std::wstring PageDataPath(const std::wstring& fileName) { return std::wstring(WREN_PAGE_TESTDATA) + L"/" + fileName; }

std::vector<std::string>& ModuleCalls()
{
    using Calls = std::vector<std::string>* (*)();
    // Looked up once, on the first call. The vector belongs to the module, so what its functions
    // record there is what the tests read, and clearing it here clears it for them too.
    static auto* calls =
        DtmLib::GetModuleFunction<Calls>(WREN_OUTPUT_DIR L"/", L"WrenPageTestModule", L"PageTestModuleCalls")();
    return *calls;
}

std::map<std::string, int>& ModuleAnswers()
{
    using Answers = std::map<std::string, int>* (*)();
    static auto* answers =
        DtmLib::GetModuleFunction<Answers>(WREN_OUTPUT_DIR L"/", L"WrenPageTestModule", L"PageTestModuleAnswers")();
    return *answers;
}

// ---- FakePageGui

FakePageGui::FakePageGui()
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &FakePageGui::WindowProc;
    wc.lpszClassName = kGuiWindowClass;
    // From the second instance in a process on, this fails because the class exists already. The
    // result is ignored, since the window can be created from the earlier registration.
    RegisterClassExW(&wc);
    m_window = CreateWindowExW(0, kGuiWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Set after creation, so messages sent while the window is being created find no pointer here.
    // WindowProc reads it just for the two callback messages, which can't come that early.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // The default looks values up when the job runs, not when the read is requested. It runs on
    // the worker thread, so change the values or the responder while nothing is pending, for
    // example after Settle.
    m_readResponder = [this](const DtmLib::ItemCollection& items) { return AnswerFrom(m_values, items); };
    m_writeResponder = [](const DtmLib::ItemValueCollection& values) {
        DtmLib::ItemResultCollection results;
        for (const DtmLib::ItemValue& value : values)
            results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusSuccess));
        return results;
    };
    m_worker = std::thread([this] { Work(); });
}

// The order matters: the worker finishes the jobs still queued and may post more completions, so
// it is joined before the queue is emptied, and the window goes last.
FakePageGui::~FakePageGui()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_worker.join();
    // Completions not yet delivered are dropped with the window.
    MSG message{};
    while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
        if (message.message == DtmLib::WM_DTM_READ_CALLBACK || message.message == DtmLib::WM_DTM_WRITE_CALLBACK) {
            auto* delivery = reinterpret_cast<Delivery*>(message.lParam);
            // The message is taken out without being dispatched, so neither ReadCall nor WriteCall
            // runs; what WindowProc would have freed is freed here.
            if (delivery->deleteAfter) delete delivery->callback;
            delete delivery;
        }
    }
    DestroyWindow(m_window);
}

void FakePageGui::SetReadResponder(ReadResponder responder) { m_readResponder = std::move(responder); }
void FakePageGui::SetWriteResponder(WriteResponder responder) { m_writeResponder = std::move(responder); }

void FakePageGui::Enqueue(std::function<void()> job)
{
    // Counted before the job is queued. Counted afterwards, a fast worker could have the
    // completion under way while Settle still saw zero.
    ++m_pending;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void FakePageGui::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_lock);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // An empty queue after the wait means stop was requested. With m_stop set and two jobs
            // left, both still run before the thread ends.
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs outside the lock, so other threads can queue requests while a responder is at work.
        // With one worker and a first-in, first-out queue, completions are posted in the order of
        // the requests.
        job();
    }
}

// Waits for requests, not for timers: a periodic read counts from the moment its tick has asked
// for it.
bool FakePageGui::Settle()
{
    return PumpUntil([this] { return m_pending.load() == 0; });
}

LRESULT CALLBACK FakePageGui::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DtmLib::WM_DTM_READ_CALLBACK || message == DtmLib::WM_DTM_WRITE_CALLBACK) {
        auto* gui = reinterpret_cast<FakePageGui*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        std::unique_ptr<Delivery> delivery(reinterpret_cast<Delivery*>(lParam));
        if (message == DtmLib::WM_DTM_READ_CALLBACK) {
            delivery->callback->ReadCall();
        } else {
            delivery->callback->WriteCall();
        }
        if (delivery->deleteAfter) delete delivery->callback;
        // Decremented after the callback has run. A read that the callback itself starts has by
        // then raised the counter from 1 to 2, so it drops to 1 and Settle goes on waiting for the
        // second read.
        --gui->m_pending;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Takes over the callback, which is deleted after delivery. The request is recorded before the
// worker sees it, so a test can check it without settling. A failed conversion of the array shows
// in the return value alone; the request is recorded and answered all the same.
HRESULT FakePageGui::Read(SAFEARRAY* items, const std::wstring& requestId, DtmLib::Callback* callback, int priority)
{
    DtmLib::ItemCollection collection;
    const HRESULT hr = DtmLib::ItemCollection::FromSafeArray(items, collection);
    PageReadRequest request{requestId, priority, {}};
    for (const DtmLib::Item& item : collection) request.items.push_back(item.name);
    reads.push_back(request);
    callback->SetRequestId(requestId);
    Enqueue([this, collection, callback] {
        callback->GetValueResults() = m_readResponder(collection);
        callback->SetStatus(DtmLib::kStatusSuccess);
        PostMessageW(m_window, DtmLib::WM_DTM_READ_CALLBACK, 0, reinterpret_cast<LPARAM>(new Delivery{callback, true}));
    });
    return hr;
}

HRESULT FakePageGui::ReadItems(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results)
{
    PageReadRequest request{L"(sync)", DtmLib::kSyncRequestPriority, {}};
    for (const DtmLib::Item& item : items) request.items.push_back(item.name);
    reads.push_back(request);
    DtmLib::SyncCallback callback;
    const DtmLib::ItemCollection collection = items;
    // The job refers to the callback on this stack frame, so the function must not return before
    // the completion is delivered. That completion is a message to the window's thread: called
    // from that thread, the wait has to dispatch messages to end.
    Enqueue([this, collection, &callback] {
        callback.GetValueResults() = m_readResponder(collection);
        callback.SetStatus(DtmLib::kStatusSuccess);
        PostMessageW(m_window, DtmLib::WM_DTM_READ_CALLBACK, 0,
                     reinterpret_cast<LPARAM>(new Delivery{&callback, false}));
    });
    callback.Wait();
    results = callback.GetValueResults();
    return S_OK;
}

long FakePageGui::WriteItems(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results)
{
    writes.push_back(values);
    // A refusal is immediate: no job is queued and the write responder isn't asked. Every value
    // gets a failure result with the same text, and the caller gets the code. The attempt is in
    // writes already.
    if (writeFailure != 0) {
        results.Clear();
        for (const DtmLib::ItemValue& value : values) {
            results.Add(DtmLib::ItemResult(value.name, DtmLib::kStatusFailure, CComBSTR(writeFailureText.c_str())));
        }
        return writeFailure;
    }
    DtmLib::SyncCallback callback;
    const DtmLib::ItemValueCollection collection = values;
    Enqueue([this, collection, &callback] {
        callback.GetResults() = m_writeResponder(collection);
        callback.SetStatus(DtmLib::kStatusSuccess);
        PostMessageW(m_window, DtmLib::WM_DTM_WRITE_CALLBACK, 0,
                     reinterpret_cast<LPARAM>(new Delivery{&callback, false}));
    });
    callback.Wait();
    results = callback.GetResults();
    return 0;
}

DtmLib::StatusCode FakePageGui::ReadDataFromCache(DtmLib::ItemCollection& items,
                                                  DtmLib::ItemValueResultCollection& results)
{
    // Answers on the calling thread straight from the values. A responder set by a test has no
    // influence here, and nothing is added to reads.
    results = AnswerFrom(m_values, items);
    return DtmLib::kStatusSuccess;
}

long FakePageGui::WriteDataToCache(DtmLib::ItemValueCollection values)
{
    std::vector<std::wstring> names;
    for (const DtmLib::ItemValue& value : values) names.push_back(value.name);
    cacheWrites.push_back(names);
    // Called after the names are recorded and before the page gets its return value, which lets a
    // test act in the middle of the page's processing, such as closing it.
    if (onCacheWrite) onCacheWrite();
    return 0;
}

HRESULT FakePageGui::ShowUserMessage(const std::wstring& kind, const std::wstring&, const std::wstring&,
                                     const std::wstring& title, const std::wstring& text, std::wstring& answer)
{
    messages.push_back({kind, title, text});
    answer = L"buttonOk";
    return S_OK;
}

// ---- PageFixture

PageFixture::PageFixture() : dtm(FakeGenericDtm::Create())
{
    EXPECT_TRUE(AtlAxWinInit());
    const std::string configuration = ReadFile(PageDataPath(L"PageConfiguration.xml"));
    EXPECT_OK(dtm->LoadConfiguration(Wide(configuration)));
    const std::string texts = ReadFile(PageDataPath(L"Languages/1033/string.xml"));
    const std::string open = "<string name=\"";
    // For <string name="a">B</string> at position 0 the name starts at 14, nameEnd is 15, the text
    // starts at 17 and textEnd is 18, which gives "a" and "B". Entities in the text are not
    // decoded. An incomplete entry ends the loop.
    for (std::size_t at = texts.find(open); at != std::string::npos; at = texts.find(open, at + 1)) {
        const std::size_t nameEnd = texts.find("\">", at + open.size());
        const std::size_t textEnd = texts.find("</string>", nameEnd);
        if (nameEnd == std::string::npos || textEnd == std::string::npos) break;
        dtm->SetTranslation(Wide(texts.substr(at + open.size(), nameEnd - at - open.size())),
                            Wide(texts.substr(nameEnd + 2, textEnd - nameEnd - 2)));
    }
    dtm->SetTextAnswer(L"IGenericDtm::GetAppPath", std::wstring(WREN_OUTPUT_DIR) + L"/");
    dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", std::wstring(WREN_DATA_SOURCE_DIR) + L"/");
    dtm->PutApplicationData(L"DATA_MODE", CComVariant(true));
    dtm->SetFileContent(L"AuditTrial.xml", Wide(ReadFile(std::wstring(WREN_DATA_SOURCE_DIR) + L"/AuditTrial.xml")));
    // A plain pointer, because the handler is stored in this same object: a counted reference in
    // the capture would keep the object alive through itself.
    FakeGenericDtm* logger = dtm;
    dtm->SetParseHandler([logger](const std::wstring& progId, const std::wstring& xml, IXmlObject** object) {
        if (progId != L"GenericDtmWrenR1.AuditTrial") return E_NOTIMPL;
        CComObject<AuditTrial>* document = nullptr;
        HRESULT hr = CComObject<AuditTrial>::CreateInstance(&document);
        if (FAILED(hr)) return hr;
        // CreateInstance returns the object with a reference count of zero. This reference keeps
        // it alive through the steps below and frees it when parsing fails; on success Detach
        // hands a reference of its own to the caller.
        CComPtr<IUnknown> keep(document->GetUnknown());
        CComQIPtr<IXmlObject> xmlObject(keep.p);
        xmlObject->Init(logger, nullptr);
        CComQIPtr<IXmlParser> parser(keep.p);
        hr = parser->Parse(CComBSTR(xml.c_str()));
        if (FAILED(hr)) return hr;
        *object = xmlObject.Detach();
        return S_OK;
    });
    helper.SetGenericDtm(dtm);
    auto root = std::make_unique<DtmLib::DtmConfiguration>();
    root->RegisterElementClasses();
    EXPECT_OK(root->LoadConfiguration(PageDataPath(L"PageConfiguration.xml")));
    helper.SetConfiguration(root.release());
    gui.registry.RegisterPostProcessor(L"TestRecordingPostProcessor", RUNTIME_CLASS(TestRecordingPostProcessor));
    CComObject<FakeContainer>::CreateInstance(&container);
    // The object starts without a reference; this one is given back in the fixture's destructor,
    // after ClosePage has used the container for the last time.
    container->AddRef();
    TestRecordingPostProcessor::Runs().clear();
    ModuleCalls().clear();
    ModuleAnswers().clear();
}

PageFixture::~PageFixture()
{
    ClosePage();
    gui.Settle();
    container->Release();
}

// All settings come before the sheet is created, since creating it activates the page and starts
// the first read. On return that read has been delivered. An empty screen name opens the page
// without a screen definition. Call ClosePage before opening another page in the same test.
void PageFixture::OpenPage(UINT templateId, const std::wstring& screen, bool canSubscribe,
                           const std::wstring& userLevel)
{
    page = std::make_unique<TestPage>(templateId);
    page->SetPageTitle(L"Test page");
    page->SetPageHeights(pageHeight, DtmLib::kDefaultPageHeight);
    page->SetScreenDefinition(screen.empty() ? nullptr : helper.GetScreenDefinition(screen));
    // The interval is in milliseconds: after a response, 999 on the manual clock bring no read and
    // 1 more brings the next.
    page->SetSubscriptionSettings(1000, canSubscribe ? TRUE : FALSE, FALSE);
    page->SetConfigurationHelper(&helper);
    page->SetGenericDtm(CComPtr<IGenericDtm>(dtm.p));
    page->SetDtmEvents(nullptr);
    page->SetDtmContainer(container);
    page->SetDtmGui(&gui);
    page->SetDtmWindow(&gui);
    page->SetUserLevel(userLevel);
    container->page = page.get();
    sheet = std::make_unique<CPropertySheet>(L"Test sheet");
    sheet->AddPage(page.get());
    ASSERT_TRUE(sheet->Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    gui.Settle();
}

// May be called again, as the destructor does after a test that closed its page: with page and
// sheet gone it does nothing more. The sheet is destroyed before the page, because it holds a
// plain pointer to it.
void PageFixture::ClosePage()
{
    // Answers still on their way reach the page only while it is there (the GUI object cancels
    // them when it closes its pages; the fake delivers them).
    if (page) gui.Settle();
    if (sheet) {
        if (page) page->CleanupUIBase();
        sheet->DestroyWindow();
        PumpPendingMessages();
    }
    container->page = nullptr;
    sheet.reset();
    page.reset();
}

TestDtmControl& PageFixture::Control(const std::wstring& name, std::size_t index)
{
    TestDtmControl* control = TestDtmControl::Find(name, index);
    // Throwing ends the test with the control's name in the message instead of a null reference.
    // For CallsOf this means that an empty list stands for a control that exists but got no such
    // call.
    if (control == nullptr) throw std::runtime_error("no test control " + wren::utf8::FromWide(name));
    return *control;
}

std::vector<RecordedCall> PageFixture::CallsOf(const std::wstring& name, const std::wstring& method, std::size_t index)
{
    return Control(name, index).Recorder().CallsTo(method);
}

BOOL PageFixture::Apply() { return page->OnApply(); }

}  // namespace wren::test
