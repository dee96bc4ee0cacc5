#pragma once
// A page for the post-processor and access-handler tests: a property page window of its own (no
// template, no binding) whose child windows are the group boxes and control sites a test adds,
// and whose controls are test controls registered by name. It keeps what the code under test
// leaves on it: the values handed to each name (with their VARIANT type), the controls' visible,
// enable, access and name state, and the group boxes' visibility and tab stops.
//
// User-interface thread only.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/page/DtmPropertyPage.h"

#include "platform/automation/ComVariant.h"
#include "testsupport/TestDtmControls.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wren::test {

// One read result: a name, its value and its read status.
struct Read {
    std::wstring name;
    CComVariant value;
    std::uint32_t status = 0;
};
DtmLib::ItemValueResultCollection Results(const std::vector<Read>& reads);

// A value handed to SetDtmControlValue.
struct HandedValue {
    std::wstring text;
    VARTYPE type = VT_EMPTY;
};

class FakePage : public DtmLib::DtmPropertyPage {
public:
    FakePage();
    ~FakePage() override;

    // A plain control (label, button) or a data control bound to the name; with an id, its site is
    // a child window of that dialog id. Controls start visible and enabled.
    TestDtmControl& AddControl(const std::wstring& name, int id = 0);
    TestDtmControl& AddDataControl(const std::wstring& name, int id = 0);
    // A group box child window of that id.
    void AddGroupBox(int id, bool visible);

    // Runs the post-processor class of that name once over the results, as a page does.
    void RunPostProcessor(const std::wstring& className, DtmLib::ItemValueResultCollection results);
    // The same on the caller's results, which the post-processor may change before the controls
    // receive them.
    void RunPostProcessorOn(const std::wstring& className, DtmLib::ItemValueResultCollection& results);

    // State left behind.
    bool Visible(const std::wstring& name) const;  // every control of the name
    bool Enabled(const std::wstring& name) const;
    std::wstring NameOf(int id) const;
    bool WindowVisible(int id) const;  // WS_VISIBLE of the child window
    bool TabStop(int id) const;
    std::map<std::wstring, HandedValue> values;

    void SetUnsavedForTesting() { _UnsavedChanges = true; }

    // DtmUIBase
    BOOL OnInitDialog() override { return TRUE; }
    void FindDataControlList(const std::wstring& itemName, std::list<IDTMDataControl*>& controls) override;
    void FindControlList(const std::wstring& controlName, std::list<IDtmControl*>& controls) override;
    int SetDtmControlValue(const std::wstring& itemName, const _variant_t& value) override;
    int GetDtmControlValue(const std::wstring& itemName, _variant_t& value) override;

private:
    TestDtmControl& Add(const std::wstring& name, int id, TestControlKind kind);

    struct Entry {
        std::wstring name;
        TestControlKind kind;
        CComPtr<IUnknown> unknown;
        TestDtmControl* control;
    };
    std::vector<Entry> m_controls;
    std::vector<BYTE> m_template;
};

}  // namespace wren::test
