// The screen factory as the frame's GUI objects reach it: the export of the built library.
#include "DtmLibrary.h"

#include "device/screens/ScreenTable.h"

#include "DtmLib/method/AbortDueToDeviceConnectionFailure.h"
#include "DtmLib/util/util.h"

#include "platform/runtime/RuntimeClass.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>

namespace {

using wren::test::Dtm;

// The base that a row's kind requires, as the library registers it.
const char* BaseOf(Wren::ScreenKind kind)
{
    switch (kind) {
    case Wren::ScreenKind::Wizard: return "DtmMethodWizard";
    case Wren::ScreenKind::DeviceScreen: return "CWrenRev1DtmPropertyPage";
    case Wren::ScreenKind::Screen: return "DtmPropertyPage";
    case Wren::ScreenKind::MethodPage: return "CWrenRev1DtmMethodPage";
    case Wren::ScreenKind::Container: return "DtmPropertySheet";
    case Wren::ScreenKind::Base: return "CObject";
    }
    return "CObject";
}

}  // namespace

TEST(ScreenFactory, GivesTheRecordsOfKnownNames)
{
    ASSERT_NE(Dtm().provider, nullptr) << "GetDtmRuntimeClass is not exported";
    const auto* tab = Dtm().provider(L"Tab");
    ASSERT_NE(tab, nullptr);
    ASSERT_NE(tab->runtimeClass, nullptr);
    EXPECT_STREQ(tab->runtimeClass->m_lpszClassName, "DtmPropertySheet");
    EXPECT_EQ(tab->dialogTemplateId, static_cast<UINT>(-1));
    // The same record every time.
    EXPECT_EQ(Dtm().provider(L"Tab"), tab);
}

TEST(ScreenFactory, UnknownNamesGiveNull)
{
    ASSERT_NE(Dtm().provider, nullptr);
    for (const wchar_t* name : {L"overview", L"", L"Tab ", L"TAB", L"NoSuchScreen"}) {
        EXPECT_EQ(Dtm().provider(name), nullptr) << wren::utf8::FromWide(name);
    }
}

// Every row whose class the library holds gives that class, on the row's template, derived from
// the base of the row's kind; the rows still unbound are listed.
TEST(ScreenFactory, BoundRowsGiveTheirClassAndTemplate)
{
    ASSERT_NE(Dtm().provider, nullptr);
    const void* anchor = reinterpret_cast<const void*>(Dtm().provider);
    std::set<std::wstring> names;
    std::string unbound;
    for (const Wren::ScreenRow& row : Wren::ScreenTable()) {
        names.insert(row.screenName);
        const auto* record = Dtm().provider(row.screenName);
        CRuntimeClass* own = CRuntimeClass::FromNameNear(row.className, anchor);
        if (own == nullptr) {
            EXPECT_EQ(record, nullptr) << row.className;
            unbound += std::string(" ") + row.className;
            continue;
        }
        ASSERT_NE(record, nullptr) << row.className;
        EXPECT_EQ(record->runtimeClass, own) << row.className;
        EXPECT_EQ(record->dialogTemplateId, static_cast<UINT>(row.dialogTemplateId)) << row.className;
        CRuntimeClass* base = CRuntimeClass::FromNameNear(BaseOf(row.kind), anchor);
        ASSERT_NE(base, nullptr) << BaseOf(row.kind);
        EXPECT_TRUE(own->IsDerivedFrom(base)) << row.className << " is no " << BaseOf(row.kind);
    }
    EXPECT_EQ(Wren::ScreenTable().size(), 180U);
    EXPECT_EQ(names.size(), 179U);
    if (!unbound.empty()) std::cout << "Screen factory rows without a class yet:" << unbound << "\n";
}

// After the first call the framework's connection-failure page is made on template 9794, although
// its row has none.
TEST(ScreenFactory, ConnectionFailurePageTakesItsTemplate)
{
    ASSERT_NE(Dtm().provider, nullptr);
    const auto* record = Dtm().provider(L"AbortDueToDeviceConnectionFailure");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->dialogTemplateId, static_cast<UINT>(-1));
    CObject* made = record->runtimeClass->CreateObject();
    ASSERT_NE(made, nullptr);
    auto* page = static_cast<DtmLib::AbortDueToDeviceConnectionFailure*>(made);
    EXPECT_EQ(page->m_psp.pszTemplate, MAKEINTRESOURCEW(Wren::kConnectionFailureTemplate));
    delete made;
}
