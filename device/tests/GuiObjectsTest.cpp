// The three user-interface controls of DTMWrenRev1 as the library gives them: created through its
// class factories with their interfaces, and the dialog templates that are their windows.
#include "testsupport/BoTestSupport.h"

#include "platform/com/ComPtr.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/loader/Loader.h"
#include "platform/ole/OleControl.h"
#include "platform/resources/Resources.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GetClassObjectEntry = HRESULT (*)(REFCLSID, REFIID, void**);

// There is no matching FreeLibrary, so the module stays loaded while a test uses entry points or
// resources taken from it.
HMODULE Library() { return LoadLibrary(wren::utf8::ToWide(WREN_DTM_LIBRARY).c_str()); }

TEST(GuiObjects, EachClassIsCreatedWithTheControlInterfacesButNotItsOwn)
{
    // Declared first so that it is destroyed last: the COM pointers of the loop below are released
    // while the apartment still exists.
    wren::test::ApartmentScope apartment;
    // The factory is asked of the library's own entry point, so the classes need no registration
    // for this test.
    const auto getClassObject = reinterpret_cast<GetClassObjectEntry>(GetProcAddress(Library(), "DllGetClassObject"));
    ASSERT_NE(getClassObject, nullptr);
    const struct {
        const CLSID* clsid;
        // The interface that the class is paired with here must be refused by its object; see the
        // E_NOINTERFACE check below.
        const IID* own;
    } classes[] = {
        {&CLSID_DtmGuiContainer, &IID_IDtmGuiContainer},
        {&CLSID_DtmMethod, &IID_IDtmMethod},
        {&CLSID_NavigationContainer, &IID_INavigationContainer},
    };
    for (const auto& row : classes) {
        SCOPED_TRACE(wren::utf8::FromWide(GuidToString(*row.clsid)));
        CComPtr<IClassFactory> factory;
        ASSERT_OK(getClassObject(*row.clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
        CComPtr<IDtmActiveXControl> control;
        ASSERT_OK(factory->CreateInstance(nullptr, IID_IDtmActiveXControl, reinterpret_cast<void**>(&control)));
        // Each interface is queried from the same object, so a control that lacks one fails here
        // without stopping the check of the others.
        for (const IID* iid : {&IID_IDtmContainerControl, &IID_IDtmContainerControl1, &IID_IDtmDataExchange,
                               &IID_IOleObject, &IID_IOleControl, &IID_IViewObjectEx, &IID_IPersistStreamInit}) {
            CComPtr<IUnknown> answer;
            EXPECT_OK(control->QueryInterface(*iid, reinterpret_cast<void**>(&answer)));
        }
        CComPtr<IUnknown> own;
        EXPECT_HR(E_NOINTERFACE, control->QueryInterface(*row.own, reinterpret_cast<void**>(&own)));
        // Released without Init: nothing was bound, nothing to tell anyone.
        VARIANT_BOOL closed = VARIANT_FALSE;
        // The flag starts as VARIANT_FALSE, so the VARIANT_TRUE expected below can only come from
        // the call.
        EXPECT_OK(control->PrepareToRelease(&closed));
        EXPECT_EQ(closed, VARIANT_TRUE);
    }
}

TEST(GuiObjects, TemplatesAreChildDialogsWithTheirPlaceholder)
{
    const HMODULE library = Library();
    // One row for each dialog resource: its id, its size in dialog units, and whether it carries a
    // second item beside the placeholder.
    const struct {
        int id;
        short cx, cy;
        bool navigation;
    } templates[] = {{4004, 567, 417, false}, {4010, 390, 240, false}, {4007, 549, 383, true}};
    for (const auto& row : templates) {
        SCOPED_TRACE(row.id);
        HRSRC resource = FindResourceW(library, MAKEINTRESOURCEW(row.id), RT_DIALOG);
        ASSERT_NE(resource, nullptr);
        wren::DialogTemplateInfo info;
        std::wstring error;
        // The parser gets the raw resource bytes with their size. The check is an ASSERT because
        // all that follows reads the parsed info.
        ASSERT_TRUE(wren::ParseDialogTemplate(LockResource(LoadResource(library, resource)),
                                              SizeofResource(library, resource), &info, &error))
            << wren::utf8::FromWide(error);
        // WS_CAPTION is in the mask but not in the expected value, so a template with a border or
        // a title frame fails. DS_SHELLFONT is two bits, and both must be set.
        EXPECT_EQ(info.style & (WS_CHILD | DS_SHELLFONT | WS_CAPTION), static_cast<DWORD>(WS_CHILD | DS_SHELLFONT));
        EXPECT_EQ(info.exStyle, static_cast<DWORD>(WS_EX_CONTROLPARENT));
        EXPECT_EQ(info.face, L"MS Shell Dlg");
        EXPECT_EQ(info.pointSize, 8);
        EXPECT_EQ(info.caption, L"");
        EXPECT_EQ(info.cx, row.cx);
        EXPECT_EQ(info.cy, row.cy);
        // Must stop the test on a mismatch, since items[0] and items[1] are indexed below.
        ASSERT_EQ(info.items.size(), row.navigation ? 2u : 1u);
        const wren::DialogItemInfo& placeholder = info.items[0];
        EXPECT_EQ(placeholder.id, 6010u);
        EXPECT_EQ(placeholder.ClassName(), L"Button");
        // WS_VISIBLE is masked but not expected: the placeholder has to be hidden as well as
        // disabled. BS_GROUPBOX is the value 7, so all three of its bits must be set.
        EXPECT_EQ(placeholder.style & (BS_GROUPBOX | WS_VISIBLE | WS_DISABLED),
                  static_cast<DWORD>(BS_GROUPBOX | WS_DISABLED));
        EXPECT_EQ(placeholder.cx, 8);
        EXPECT_EQ(placeholder.cy, 9);
        if (row.navigation) {
            const wren::DialogItemInfo& menu = info.items[1];
            EXPECT_EQ(menu.id, 1203u);
            // A class name in braces is a CLSID, so this item is an ActiveX control and not a
            // window class.
            EXPECT_EQ(menu.ClassName(), L"{AFBDBCC1-1C51-4D59-BD25-B59D895A83D3}");
            EXPECT_EQ(menu.style & (WS_VISIBLE | WS_TABSTOP), static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP));
            EXPECT_EQ(menu.x, 0);
            EXPECT_EQ(menu.y, 4);
            EXPECT_EQ(menu.cx, 122);
            // Starting at 4 and 377 high, the item ends at 381, inside the dialog's height of 383.
            EXPECT_EQ(menu.cy, 377);
        }
    }
}

}  // namespace
