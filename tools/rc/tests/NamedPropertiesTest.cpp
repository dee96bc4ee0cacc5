// Named, typed control properties in dialog sources: the properties file of the control library
// against what its controls save, a template written that way loaded into a real control, and the
// lint's refusals.

#include "platform/activation/Activation.h"
#include "platform/atl/AtlHost.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/loader/Loader.h"
#include "platform/persist/FontStream.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/Persist.h"
#include "platform/registry/Registry.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/text/Utf8.h"
#include "platform/usercontrol/PropertyBag.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"
#include "tools/rc/ResourceSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

// Checks the control library's properties file and the resource reader against real controls.
// SourceFolder writes a small manifest and dialog to a temporary folder and returns what reading
// and linting them gives. The NamedProperties fixture registers the control library, lists its
// ProgIDs and asks live controls what they save. One test compares those answers with the
// properties file, another sends a template's encoded stream through a control and back, and a
// table of faulty dialogs checks the messages. The hosted controls need the single-threaded
// apartment chosen here.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

namespace fs = std::filesystem;
using rc::PropertyType;

// The dot belongs to the prefix, so ProgIDs of a library whose name merely begins the same way are
// not picked up.
constexpr wchar_t kLibraryPrefix[] = L"DTMControlsWrenR1.";

// A manifest naming the control library's properties file and one dialog, read and linted.
class SourceFolder {
public:
    SourceFolder()
    {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a modifiable
        // string. The unique name keeps tests that run at the same time out of each other's files.
        std::string pattern = (fs::temp_directory_path() / "wren-rc-XXXXXX").string();
        m_folder = mkdtemp(pattern.data());
    }
    ~SourceFolder()
    {
        // The overload with an error code reports a failed removal there and does not throw out of
        // the destructor.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    rc::Sources Lint(const std::string& controls)
    {
        Write("resources.xml",
              "<resources><properties file=\"" WREN_CONTROL_PROPERTIES "\"/><dialog file=\"dialog.xml\"/></resources>");
        Write("dialog.xml", "<dialog id=\"100\" width=\"200\" height=\"100\">\n" + controls + "\n</dialog>");
        rc::Sources sources = rc::ReadSources((m_folder / "resources.xml").string());
        // Lint adds to the same error list that ReadSources filled, so the caller sees problems of
        // both stages together.
        rc::Lint(sources);
        return sources;
    }

private:
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before ReadSources opens the file.
    void Write(const char* name, const std::string& text) { std::ofstream(m_folder / name) << text; }

    fs::path m_folder;
};

// Gives one message per line and an empty string when there are none, so that comparing with ""
// prints the messages when a test fails.
std::string Errors(const rc::Sources& sources)
{
    std::string all;
    for (const std::string& error : sources.errors) all += error + "\n";
    return all;
}

// The type a saved value is persisted as.
bool TypeOf(const VARIANT& value, PropertyType* type)
{
    ControlPropertyValue persisted;
    // An empty variant, or one with no persisted form, has no type to report. *type is then left
    // unset, and the caller must not read it.
    if (value.vt == VT_EMPTY || FAILED(PropertyBag::ToPersisted(value, &persisted))) return false;
    switch (ControlPropertyType(persisted)) {
    case VT_I2: *type = PropertyType::Short; return true;
    case VT_I4: *type = PropertyType::Long; return true;
    case VT_BSTR: *type = PropertyType::Text; return true;
    case VT_BOOL: *type = PropertyType::Bool; return true;
    default:
        // Whatever is not one of the four simple types is taken to be an object; std::get throws
        // if it is not. The font is the one object with an element name, so objects of other
        // classes count as having no type.
        if (std::get<PersistedObject>(persisted).clsid != CLSID_StdFont) return false;
        *type = PropertyType::Font;
        return true;
    }
}

class NamedProperties : public UiFixture {
protected:
    // The registry member is constructed before this body runs, so it is already in place when the
    // library registers itself.
    NamedProperties() : UiFixture(L"WrenNamedPropertiesTest")
    {
        // Registers ATL's host window class, which the tests need before they create a control
        // site.
        EXPECT_TRUE(AtlAxWinInit());
        // The empty wide literal joins with the macro's narrow one and makes the whole path wide.
        HMODULE module = LoadLibrary(L"" WREN_CONTROLS_LIBRARY);
        EXPECT_NE(module, nullptr);
        const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        EXPECT_NE(registerServer, nullptr);
        // GoogleTest's ASSERT macros cannot be used in a constructor, and EXPECT goes on after a
        // failure, so the pointer is tested again before the call.
        if (registerServer != nullptr) {
            EXPECT_OK(registerServer());
        }
        parent = Make(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 400, 300});
    }

    // The controls of the library as registered: every ProgID under its prefix.
    static std::vector<std::wstring> LibraryProgIds()
    {
        std::vector<std::wstring> progIds;
        wchar_t name[256];
        for (DWORD i = 0;; ++i) {
            // RegEnumKeyEx replaces the length with that of the name it found, so the buffer size
            // must be set again on each round.
            DWORD length = 256;
            // Running out of keys is the normal end, but any other error ends the list in the same
            // way.
            if (RegEnumKeyEx(HKEY_CLASSES_ROOT, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS) {
                break;
            }
            if (std::wstring_view(name).starts_with(kLibraryPrefix)) progIds.emplace_back(name);
        }
        return progIds;
    }

    // What a new control saves when asked to save all: names and their persisted types.
    std::map<std::wstring, PropertyType> SavedAll(IUnknown* control)
    {
        std::map<std::wstring, PropertyType> saved;
        CComPtr<IPersistPropertyBag> persist;
        EXPECT_OK(control->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)));
        auto bag = MemoryPropertyBag::Create();
        // FALSE leaves the control's dirty flag alone. TRUE asks for all properties, including
        // those that still have their default value and would otherwise be left out.
        EXPECT_OK(persist->Save(bag, FALSE, TRUE));
        for (const std::wstring& name : bag->Names()) {
            CComVariant value;
            EXPECT_OK(bag->Read(name.c_str(), &value, nullptr));
            PropertyType type;
            // Names whose value has no element type are dropped, so they do not appear in the
            // comparison with the properties file.
            if (TypeOf(value, &type)) {
                std::wstring lower = name;
                // The properties file's names are held in lower case and the maps are compared
                // exactly, so the saved names must be folded too.
                for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
                saved.emplace(lower, type);
            }
        }
        return saved;
    }

    TempRegistry registry;
    HWND parent = nullptr;
};

// The file the lint reads lists, for every control of the library that persists properties, what
// the control saves and in which type; a failure prints the entry as it should read.
TEST_F(NamedProperties, PropertiesFileListsWhatEveryControlSaves)
{
    SourceFolder folder;
    // No controls are needed here: the manifest names the properties file, and reading it fills
    // sources.persisted.
    const rc::Sources sources = folder.Lint("");
    ASSERT_EQ(Errors(sources), "");
    std::map<std::wstring, const rc::PersistedProperties*> listed;
    // The map points into sources, which is const and lives to the end of the test.
    for (const rc::PersistedProperties& p : sources.persisted) listed.emplace(p.progId, &p);

    const std::vector<std::wstring> progIds = LibraryProgIds();
    // Without this check a failed registration would leave the loop with nothing to do and the
    // test would pass.
    ASSERT_FALSE(progIds.empty());
    for (const std::wstring& progId : progIds) {
        SCOPED_TRACE(utf8::FromWide(progId));
        CLSID clsid{};
        ASSERT_OK(CLSIDFromProgID(progId.c_str(), &clsid));
        // A bare instance, without a window, is enough to learn whether the class supports
        // property bags at all.
        CComPtr<IUnknown> probe;
        ASSERT_OK(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&probe)));
        CComPtr<IPersistPropertyBag> persist;
        if (FAILED(probe->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)))) {
            // The file must be silent about such classes; an entry for one would let the lint
            // accept properties that nothing reads.
            EXPECT_EQ(listed.count(progId), 0u) << "listed, but persists nothing";
            continue;
        }
        // The probe is finished with, so it goes before a second, hosted instance is created for
        // the real question.
        probe.Release();
        persist.Release();
        CAxWindow window;
        HWND host = window.Create(parent, RECT{0, 0, 200, 100}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
        CComPtr<IUnknown> control;
        // With no stream given the control starts as new, so what it saves is its initial set of
        // properties.
        ASSERT_OK(AtlAxCreateControlEx(progId.c_str(), host, nullptr, nullptr, &control));
        const std::map<std::wstring, PropertyType> saved = SavedAll(control);
        // The test's own reference goes first, so that it does not keep the control alive after
        // its host window is destroyed.
        control.Release();
        DestroyWindow(host);
        PumpPendingMessages();

        const auto found = listed.find(progId);
        // Both maps must agree in every name and type. A missing entry, a missing name, a surplus
        // name and a wrong type all count as different.
        const bool same = found != listed.end() && found->second->names == saved;
        if (!same) {
            std::string entry = "  <control progid=\"" + utf8::FromWide(progId) + "\">\n";
            for (const auto& [name, type] : saved) {
                entry +=
                    "    <" + std::string(rc::PropertyTypeName(type)) + " name=\"" + utf8::FromWide(name) + "\"/>\n";
            }
            // This failure does not end the test, so one run prints the wanted entry for every
            // control that differs. The lines come out sorted by name because saved is an ordered
            // map.
            ADD_FAILURE() << "controls/resources/properties.xml should list\n" << entry << "  </control>";
        }
    }
}

// A text box written with named properties of every type: compiled, loaded into the control, and
// saved back by it with the same values.
TEST_F(NamedProperties, TemplatePropertiesReadBackFromTheControl)
{
    SourceFolder folder;
    // The names are written in mixed case on purpose of the comparison below, which expects them
    // in lower case.
    const rc::Sources sources = folder.Lint(R"(
<control id="1201" progid="DTMControlsWrenR1.DTMDataTextBox" x="70" y="7" width="120" height="14">
  <long name="_extentx">4762</long>
  <long name="_extenty">609</long>
  <text name="IDTMDataControl_Name">tag</text>
  <bool name="IDtmControl_Visible">false</bool>
  <long name="IDTMDataControl_Access">0</long>
  <colour name="BackColor">#FFFFE0</colour>
  <colour name="ForeColor">0x80000005</colour>
  <text name="IDTMControlFormatter_EditFormat">0.00</text>
  <text name="LinkTopic">Server &amp; item</text>
  <short name="MousePointer">11</short>
  <font name="Font" face="Tahoma" size="9.75" bold="true" italic="true"/>
</control>)");
    ASSERT_EQ(Errors(sources), "");
    ASSERT_EQ(sources.dialogs.size(), 1u);
    const rc::ControlSource& source = sources.dialogs[0].controls.at(0);
    ControlPropertySet written;
    // The stream is what the reader encoded from the elements above; decoding it checks the
    // template before any control is involved.
    ASSERT_OK(ControlPropertySet::FromBytes(source.stream, &written));

    // The size counts ten-thousandths of a point, so 9.75 becomes 97500, and bold="true" becomes
    // weight 700.
    const FontDescription font{L"Tahoma", 97500, 700, 0, kFontItalic};
    PersistedObject fontObject{CLSID_StdFont, {}};
    ASSERT_OK(EncodeStdFont(font, &fontObject.data));
    // A font read from a stream carries its record's padding: compared by what it describes.
    auto same = [&](const ControlPropertyValue& a, const ControlPropertyValue& b) {
        const auto* x = std::get_if<PersistedObject>(&a);
        const auto* y = std::get_if<PersistedObject>(&b);
        // Decoding applies only when both sides are objects. Otherwise the variants are compared
        // directly, and two that hold different types are unequal even if their numbers agree.
        if (x == nullptr || y == nullptr) return a == b;
        FontDescription fx;
        FontDescription fy;
        return x->clsid == y->clsid && SUCCEEDED(DecodeStdFont(x->data, &fx)) &&
               SUCCEEDED(DecodeStdFont(y->data, &fy)) && fx == fy;
    };
    // The order is that of the elements, since the check below goes by index, and the C++ types
    // matter as much as the values. The colour #FFFFE0 has red FF, green FF and blue E0; an OLE
    // colour keeps red in the lowest byte, which gives 0x00E0FFFF. 0x80000005 has its top bit set
    // to mark a system colour and becomes a negative LONG through the cast. The entity in the link
    // topic is read as a plain "&".
    const std::vector<ControlProperty> expected = {
        {L"_extentx", LONG{4762}},
        {L"_extenty", LONG{609}},
        {L"idtmdatacontrol_name", std::wstring(L"tag")},
        {L"idtmcontrol_visible", false},
        {L"idtmdatacontrol_access", LONG{0}},
        {L"backcolor", LONG{0x00E0FFFF}},
        {L"forecolor", static_cast<LONG>(0x80000005)},
        {L"idtmcontrolformatter_editformat", std::wstring(L"0.00")},
        {L"linktopic", std::wstring(L"Server & item")},
        {L"mousepointer", SHORT{11}},
        {L"font", fontObject},
    };
    // This has to stop the test on a mismatch, because the loop indexes both lists by the same
    // count.
    ASSERT_EQ(written.Properties().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(written.Properties()[i].name, expected[i].name);
        EXPECT_TRUE(same(written.Properties()[i].value, expected[i].value)) << utf8::FromWide(expected[i].name);
    }

    CAxWindow window;
    HWND host = window.Create(parent, RECT{0, 0, 200, 30}, nullptr, WS_CHILD | WS_VISIBLE, 0, 100);
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(source.stream, &stream));
    CComPtr<IUnknown> control;
    // Passing the stream makes the host load the control from it instead of starting it as new.
    ASSERT_OK(AtlAxCreateControlEx(L"DTMControlsWrenR1.DTMDataTextBox", host, stream, nullptr, &control));
    PumpPendingMessages();
    CComVariant name;
    // Reading through IDispatch shows that the control took the value in, independently of what it
    // later saves.
    ASSERT_OK(CComDispatchDriver(control).GetPropertyByName(L"IDTMDataControl_Name", &name));
    EXPECT_EQ(std::wstring(name.bstrVal), L"tag");
    // The text box reads its edit format but never saves it (it writes it with itself as default).
    CComVariant format;
    // This is the only check of the control's edit format, since the loop over the saved
    // properties leaves it out.
    ASSERT_OK(CComDispatchDriver(control).GetPropertyByName(L"IDTMControlFormatter_EditFormat", &format));
    EXPECT_EQ(std::wstring(format.bstrVal), L"0.00");

    CComPtr<IPersistStreamInit> persist;
    ASSERT_OK(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    CComPtr<IStream> back;
    ASSERT_OK(CreateStreamOnBytes({}, &back));
    // The control writes into a fresh, empty stream, so nothing of the template's bytes can be
    // mistaken for its output.
    ASSERT_OK(persist->Save(back, FALSE));
    std::vector<BYTE> bytes;
    ASSERT_OK(GetStreamBytes(back, &bytes));
    ControlPropertySet saved;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &saved));
    // The extent is the site's, which the host sized.
    for (const ControlProperty& property : expected) {
        if (property.name.starts_with(L"_extent") || property.name == L"idtmcontrolformatter_editformat") continue;
        // Saved properties are found by name, so the control may write them in its own order and
        // may add others.
        const ControlPropertyValue* value = saved.Find(property.name);
        ASSERT_NE(value, nullptr) << utf8::FromWide(property.name);
        EXPECT_TRUE(same(*value, property.value)) << utf8::FromWide(property.name);
    }
    // Both pointers refer to the control and are dropped before the window goes. Release also
    // clears them, so their destructors do not release a second time.
    control.Release();
    persist.Release();
    DestroyWindow(host);
    PumpPendingMessages();
}

// What the lint refuses, each with the file, the line and the control.
TEST(NamedPropertiesLint, RefusesWhatTheControlDoesNotPersist)
{
    // The control text goes to SourceFolder::Lint, and says is a part of the error text that must
    // come back.
    struct Row {
        const char* name;
        const char* control;
        const char* says;
    };
    const Row rows[] = {
        {"unknown name",
         R"(<control id="1201" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <text name="IDTMDataControl_Nmae">tag</text></control>)",
         "dialog.xml:3: control 1201 (DTMControlsWrenR1.DTMDataTextBox) persists no property idtmdatacontrol_nmae"},
        {"wrong type",
         R"(<control id="1201" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <text name="IDtmControl_Visible">false</text></control>)",
         "dialog.xml:3: control 1201 (DTMControlsWrenR1.DTMDataTextBox) persists idtmcontrol_visible as <bool>, "
         "not <text>"},
        {"short for long",
         R"(<control id="7" progid="DTMControlsWrenR1.DTMDataLabel" x="0" y="0" width="9" height="9">
  <short name="_extentx">100</short></control>)",
         "dialog.xml:3: control 7 (DTMControlsWrenR1.DTMDataLabel) persists _extentx as <long>, not <short>"},
        {"class that persists nothing",
         R"(<control id="8" progid="DTMControlsWrenR1.Logger" x="0" y="0" width="9" height="9">
  <text name="name">x</text></control>)",
         "dialog.xml:2: control 8 (DTMControlsWrenR1.Logger): no persisted properties are known for this class"},
        {"value of the wrong form",
         R"(<control id="9" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <bool name="idtmcontrol_visible">yes</bool></control>)",
         "dialog.xml:3: <bool> is neither true nor false: \"yes\""},
        {"number out of range",
         R"(<control id="9" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <short name="mousepointer">40000</short></control>)",
         "dialog.xml:3: <short> is not a number from -32768 to 32767: \"40000\""},
        {"named twice",
         R"(<control id="9" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <text name="idtmdatacontrol_name">a</text><text name="IDTMDataControl_Name">b</text></control>)",
         "dialog.xml:3: property idtmdatacontrol_name again"},
        {"stream and properties",
         R"(<control id="9" progid="DTMControlsWrenR1.DTMDataTextBox" x="0" y="0" width="9" height="9">
  <stream hex="00"/><text name="idtmdatacontrol_name">a</text></control>)",
         "dialog.xml:2: a control has a stream or named properties, not both"},
        {"standard control",
         R"(<control id="9" class="Edit" x="0" y="0" width="9" height="9">
  <text name="idtmdatacontrol_name">a</text></control>)",
         "dialog.xml:2: named properties belong to an ActiveX site"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own folder, so no row can read files left by the one before.
        SourceFolder folder;
        const std::string errors = Errors(folder.Lint(row.control));
        // Looking for a part of the text allows for the folder's path before "dialog.xml" and for
        // further messages; the full list is printed when the part is missing.
        EXPECT_NE(errors.find(row.says), std::string::npos) << errors;
    }
}

}  // namespace
}  // namespace wren::test
