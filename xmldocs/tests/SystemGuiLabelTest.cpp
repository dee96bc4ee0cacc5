// SystemGuiLabel: the label of the frame's system GUI label document.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;

constexpr wchar_t kSystemGuiLabelClass[] = L"SystemGuiLabel";

// Inserts body as it is, so the caller must pass well-formed XML with special characters already
// escaped.
std::wstring LabelDocument(const std::wstring& body)
{
    return L"<FDT xmlns=\"x-schema:DTMSystemGuiLabelSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           body + L"</FDT>";
}

using SystemGuiLabel = wren::test::RegisteredLibraryTest;

// The getter succeeds in each case and gives an empty text when there is no label. Of the cases,
// just the element without its prefixed attribute is logged; a missing element is passed over
// silently.
TEST_F(SystemGuiLabel, LabelOrEmptyText)
{
    // entries holds the complete expected log in the source|text form of LogLines.
    struct Case {
        const char* what;
        std::wstring body;
        const wchar_t* label;
        std::vector<std::wstring> entries;
    };
    const Case cases[] = {
        {"label", L"<SystemGuiLabel fdt:systemGuiLabel=\"TT-101 Wren\"/>", L"TT-101 Wren", {}},
        {"empty label", L"<SystemGuiLabel fdt:systemGuiLabel=\"\"/>", L"", {}},
        {"no label element", L"<Other fdt:systemGuiLabel=\"x\"/>", L"", {}},
        {"label without its attribute",
         L"<SystemGuiLabel systemGuiLabel=\"x\"/>",
         L"",
         {L"SystemGuiLabel|GuiLabel ErroCode = -2146828197 ,Description = Object variable or With block variable not "
          L"set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new logger for each case keeps earlier entries out of the comparison. It must be set
        // before CreateLoaded, which hands dtm to Init.
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<_SystemGuiLabel> document = CreateLoaded<_SystemGuiLabel>(kSystemGuiLabelClass, LabelDocument(c.body));
        ASSERT_TRUE(document);
        CComBSTR label;
        EXPECT_OK(document->get_GuiLabel(&label));
        EXPECT_EQ(label.str(), c.label);
        EXPECT_EQ(LogLines(*dtm), c.entries);
    }
}

}  // namespace
