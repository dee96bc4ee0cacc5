// DTMGetFunctions: the operation phase of the frame's request for the DTM's functions.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;

constexpr wchar_t kDTMGetFunctionsClass[] = L"DTMGetFunctions";
// The code is 0x800A005B, the Automation form of runtime error 91, whose message follows it.
constexpr wchar_t kMissingAttributeEntry[] =
    L"DTMGetFunctions|OperationPhase ErroCode = -2146828197 ,Description = Object variable or With block variable not "
    L"set";

using DTMGetFunctions = wren::test::RegisteredLibraryTest;

TEST_F(DTMGetFunctions, OperationPhaseOfTheDocumentElement)
{
    struct Case {
        const wchar_t* document;
        const wchar_t* phase;
        std::vector<std::wstring> entries;
    };
    // The root must be named FDT, but its prefix and namespace do not matter. An empty attribute
    // gives an empty phase without a log entry, while a missing one gives the same phase with an
    // entry.
    const Case cases[] = {
        {L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>", L"engineering", {}},
        {L"<f:FDT xmlns:f=\"x-schema:Other.xml\" operationPhase=\"Commissioning phase\"/>", L"Commissioning phase", {}},
        {L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\" operationPhase=\"\"/>", L"", {}},
        {L"<FDT xmlns=\"x-schema:DTMOperationPhaseSchema.xml\"/>", L"", {kMissingAttributeEntry}},
        {L"<Request xmlns=\"x-schema:DTMOperationPhaseSchema.xml\" operationPhase=\"engineering\"/>",
         L"",
         {kMissingAttributeEntry}},
    };
    for (const Case& c : cases) {
        // Narrows character by character, which is enough for these plain ASCII documents.
        SCOPED_TRACE(std::string(c.document, c.document + std::wcslen(c.document)));
        // A new DTM for each row starts with an empty log, so entries of earlier rows cannot mix
        // in.
        dtm = wren::test::FakeGenericDtm::Create();
        CComPtr<_DTMGetFunctions> request = CreateLoaded<_DTMGetFunctions>(kDTMGetFunctionsClass, c.document);
        ASSERT_TRUE(request);
        CComBSTR phase;
        // The getter succeeds even without the attribute; only the log tells the two empty results
        // apart.
        EXPECT_OK(request->get_OperationPhase(&phase));
        EXPECT_EQ(phase.str(), c.phase);
        EXPECT_EQ(LogLines(*dtm), c.entries);
    }
}

}  // namespace
