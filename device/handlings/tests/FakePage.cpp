/*
 * Gives handling tests a real but unshown dialog window with child windows and COM test controls,
 * so that a post-processor can act on it as on a page. Add creates a control, stores it in
 * m_controls with the reference that keeps it alive, and ties it to a site window when an id is
 * given. Lookups by name scan that vector, while window state is asked for by child id. A test
 * adds its controls first, runs a post-processor, then reads back what was left behind.
 */
#include "FakePage.h"

#include "device/handlings/CWrenRev1Handlings.h"

#include "platform/mfc/DialogTemplateWriter.h"
#include "testsupport/CallRecorder.h"

#include <gtest/gtest.h>

namespace wren::test {

namespace {

constexpr wchar_t kSiteClass[] = L"WrenHandlingTestSite";

// A control site: answers the control's IUnknown, as a hosting window does.
LRESULT CALLBACK SiteProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows gives the same number for this text throughout a session, so one static lookup
    // serves all sites. ATL sends this message to ask a host window for its control.
    static const UINT getControl = RegisterWindowMessageW(L"WM_ATLGETCONTROL");
    // A site whose user data was not set answers 0, meaning no control. The pointer goes out
    // without AddRef; the page's entry holds the reference.
    if (message == getControl) return GetWindowLongPtrW(window, GWLP_USERDATA);
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterSiteClass()
{
    // Runs once per process, because registering the same class name again would fail. The
    // expectation below is checked on each call, so a failed registration shows up in the test of
    // every page built.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = SiteProc;
        windowClass.lpszClassName = kSiteClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    EXPECT_TRUE(registered);
}

}  // namespace

DtmLib::ItemValueResultCollection Results(const std::vector<Read>& reads)
{
    DtmLib::ItemValueResultCollection results;
    for (const Read& read : reads)
        results.Add(DtmLib::ItemValueResult(read.name, read.value, DtmLib::StatusCode(read.status)));
    return results;
}

FakePage::FakePage()
{
    RegisterSiteClass();
    // WS_POPUP without WS_VISIBLE: the dialog gets a real window handle but does not appear on
    // screen.
    wren::mfc::DialogTemplateWriter writer(WS_POPUP, {0, 0, 400, 300});
    m_template = writer.Bytes();
    EXPECT_TRUE(CreateIndirect(reinterpret_cast<LPCDLGTEMPLATE>(m_template.data()), nullptr));
    SetWndHandleForTesting(m_hWnd);
}

FakePage::~FakePage()
{
    // Runs before the members are destroyed, so the child sites are gone before m_controls
    // releases the controls whose raw pointers they hold.
    if (m_hWnd != nullptr) DestroyWindow();
}

TestDtmControl& FakePage::Add(const std::wstring& name, int id, TestControlKind kind)
{
    CComObject<TestDtmControl>* control = nullptr;
    EXPECT_EQ(CComObject<TestDtmControl>::CreateInstance(&control), S_OK);
    // CreateInstance hands out an object with a reference count of zero; this pointer takes the
    // first reference and, once copied into the entry, keeps the control alive.
    CComPtr<IUnknown> unknown(control->GetUnknown());
    control->SetName(name);
    // With id 0 the control gets no site window and can be found by name but not by id.
    if (id != 0) {
        HWND site = CreateWindowExW(0, kSiteClass, name.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(site, nullptr);
        // Stored without a reference of its own, so it is valid just as long as the entry pushed
        // below exists.
        SetWindowLongPtrW(site, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(unknown.p));
    }
    m_controls.push_back({name, kind, unknown, control});
    return *control;
}

TestDtmControl& FakePage::AddControl(const std::wstring& name, int id) { return Add(name, id, TestControlKind::Label); }

TestDtmControl& FakePage::AddDataControl(const std::wstring& name, int id)
{
    return Add(name, id, TestControlKind::Data);
}

void FakePage::AddGroupBox(int id, bool visible)
{
    HWND box = CreateWindowExW(0, L"Button", L"", WS_CHILD | BS_GROUPBOX | (visible ? WS_VISIBLE : 0), 0, 0, 100, 50,
                               m_hWnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(box, nullptr);
}

void FakePage::RunPostProcessor(const std::wstring& className, DtmLib::ItemValueResultCollection results)
{
    RunPostProcessorOn(className, results);
}

void FakePage::RunPostProcessorOn(const std::wstring& className, DtmLib::ItemValueResultCollection& results)
{
    CRuntimeClass* record = WrenRev1PostProcessorClass(className);
    // A failed ASSERT leaves this function, not the calling test, which goes on to its own checks.
    ASSERT_NE(record, nullptr) << ToUtf8(className);
    std::unique_ptr<DtmLib::DtmPostProcessorBase> processor(
        static_cast<DtmLib::DtmPostProcessorBase*>(record->CreateObject()));
    ASSERT_NE(processor, nullptr);
    // Both pointers are borrowed for the run and must be set before Execute.
    processor->results = &results;
    processor->uiBase = this;
    processor->Execute();
}

// True when the name has at least one control and none of them is hidden: two controls of a name,
// one hidden, give false. An unknown name records a test failure.
bool FakePage::Visible(const std::wstring& name) const
{
    bool any = false;
    for (const Entry& entry : m_controls) {
        if (entry.name != name) continue;
        any = true;
        if (!entry.control->IsVisibleFlag()) return false;
    }
    EXPECT_TRUE(any) << "no control " << ToUtf8(name);
    return any;
}

// Differs from Visible for an unknown name: the answer is true and no failure is recorded.
bool FakePage::Enabled(const std::wstring& name) const
{
    for (const Entry& entry : m_controls)
        if (entry.name == name && !entry.control->IsEnabled()) return false;
    return true;
}

std::wstring FakePage::NameOf(int id) const
{
    const CComPtr<IDtmControl> control = const_cast<FakePage*>(this)->GetDtmControlFromID(id);
    // A marker of its own, so that a test can tell a missing control from one whose name is empty.
    if (!control) return L"(none)";
    CComBSTR name;
    control->get_Name(&name);
    return name.m_str != nullptr ? std::wstring(name.m_str) : std::wstring();
}

bool FakePage::WindowVisible(int id) const
{
    const HWND item = ::GetDlgItem(m_hWnd, id);
    EXPECT_NE(item, nullptr) << "no window " << id;
    // Reads the child's own style bit. IsWindowVisible would also require the parent to be
    // visible, and this page is created hidden.
    return item != nullptr && (GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE) != 0;
}

bool FakePage::TabStop(int id) const
{
    const HWND item = ::GetDlgItem(m_hWnd, id);
    EXPECT_NE(item, nullptr) << "no window " << id;
    return item != nullptr && (GetWindowLongW(item, GWL_STYLE) & WS_TABSTOP) != 0;
}

void FakePage::FindDataControlList(const std::wstring& itemName, std::list<IDTMDataControl*>& controls)
{
    for (const Entry& entry : m_controls)
        if (entry.name == itemName && entry.kind == TestControlKind::Data)
            controls.push_back(static_cast<IDTMDataControl*>(entry.control));
}

void FakePage::FindControlList(const std::wstring& controlName, std::list<IDtmControl*>& controls)
{
    for (const Entry& entry : m_controls)
        if (entry.name == controlName && entry.kind == TestControlKind::Label)
            controls.push_back(static_cast<IDtmControl*>(entry.control));
}

// Records the text and type without touching the control, so GetDtmControlValue does not see it. A
// later value for the same name replaces the earlier one.
int FakePage::SetDtmControlValue(const std::wstring& itemName, const _variant_t& value)
{
    std::list<IDTMDataControl*> controls;
    FindDataControlList(itemName, controls);
    if (controls.empty()) return FALSE;
    values[itemName] = {ArgText(value), value.vt};
    return TRUE;
}

int FakePage::GetDtmControlValue(const std::wstring& itemName, _variant_t& value)
{
    std::list<IDTMDataControl*> controls;
    FindDataControlList(itemName, controls);
    if (controls.empty()) return 0;
    VARIANT held;
    VariantInit(&held);
    if (FAILED(controls.front()->get_Value(&held))) return 0;
    // False makes the _variant_t take over the held value instead of copying it, so held must not
    // be cleared afterwards.
    value = _variant_t(held, false);
    return 1;
}

}  // namespace wren::test
