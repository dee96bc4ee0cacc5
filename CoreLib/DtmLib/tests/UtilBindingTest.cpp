// Binding exports of a module by name.
#include "DtmLib/util/util.h"

#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// The folder of the built libraries, with a trailing separator.
const std::wstring kLibraryFolder = WREN_OUTPUT_DIR L"/";

}  // namespace

// Both spellings of the module name, without and with ".dll", must lead to the same function
// pointer, so a caller may store either form.
TEST(UtilBinding, GetFunctionBindsAnExportOfATestLibrary)
{
    DtmLib::DtmFunction answer = DtmLib::GetFunction(kLibraryFolder, L"DtmLibTestExports", L"DtmLibTestAnswer");
    // The test has to stop here on null, because the next line calls through the pointer.
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);
    // A second binding finds the module already loaded.
    EXPECT_EQ(DtmLib::GetFunction(kLibraryFolder, L"DtmLibTestExports.dll", L"DtmLibTestAnswer"), answer);
}

// The text before the first point names the module and the whole rest names the export, so an
// export name may itself hold points, but a module name with ".dll" cannot be written in this
// form.
TEST(UtilBinding, QualifiedNameSplitsAtTheFirstPoint)
{
    const struct {
        std::wstring qualifiedName;
        int result;  // 0: no function
    } cases[] = {
        {L"DtmLibTestExports.DtmLibTestAnswer", 42},
        {L"DtmLibTestExports.dll.Func", 7},  // module DtmLibTestExports, export "dll.Func"
        {L"DtmLibTestExports", 0},           // module and function are both the whole text
        {L"DtmLibTestExports.Missing", 0},
    };
    for (const auto& c : cases) {
        DtmLib::DtmFunction function = DtmLib::GetFunctionByQualifiedName(kLibraryFolder, c.qualifiedName);
        // A null function counts as 0, so an export listed here as found has to return something
        // other than 0.
        EXPECT_EQ(function ? reinterpret_cast<int (*)()>(function)() : 0, c.result)
            << std::string(c.qualifiedName.begin(), c.qualifiedName.end());
    }
}

// The module loads and only the export is absent. The null pointer is then the caller's only sign
// of failure, as the log stays empty.
TEST(UtilBinding, MissingExportGivesNullWithoutMessage)
{
    wren::test::LogCapture capture;
    EXPECT_EQ(DtmLib::GetFunction(kLibraryFolder, L"DtmLibTestExports", L"NoSuchExport"), nullptr);
    EXPECT_TRUE(capture.Messages().empty());
}

// Unlike an absent export, a module that cannot be loaded leaves an error. Its text carries the
// folder and the name just as they were passed, with no extension added.
TEST(UtilBinding, MissingModuleIsLogged)
{
    wren::test::LogCapture capture;
    EXPECT_EQ(DtmLib::GetFunction(kLibraryFolder, L"NoSuchModule", L"Anything"), nullptr);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              std::vector<std::string>{"DtmLib::GetFunction GetProcAddress failed Unable to load module " +
                                       std::string(WREN_OUTPUT_DIR_NARROW) + "/NoSuchModule"});
}

TEST(UtilBinding, EmptyModuleNameLoadsNothingAndIsLogged)
{
    // Path plus an empty name is the library folder itself: it must not reach the loader.
    wren::test::LogCapture capture;
    EXPECT_EQ(DtmLib::GetFunction(kLibraryFolder, L"", L"Anything"), nullptr);
    // With an empty qualified name the function name is empty too, so the second message ends
    // right after "function ".
    EXPECT_EQ(DtmLib::GetFunctionByQualifiedName(kLibraryFolder, L""), nullptr);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              (std::vector<std::string>{"DtmLib::GetFunction no module name given for function Anything",
                                        "DtmLib::GetFunction no module name given for function "}));
}

// The template argument is the type of the returned pointer, so the results are called without a
// cast. One function takes the qualified name; the other takes module and export apart and
// therefore gets "dll.Func" whole.
TEST(UtilBinding, ConfiguredFunctionsAreCastToTheirOwnType)
{
    using Answer = int (*)();
    EXPECT_EQ(DtmLib::GetConfiguredFunction<Answer>(kLibraryFolder, L"DtmLibTestExports.DtmLibTestAnswer")(), 42);
    EXPECT_EQ(DtmLib::GetModuleFunction<Answer>(kLibraryFolder, L"DtmLibTestExports", L"dll.Func")(), 7);
}

TEST(UtilBinding, RuntimeClassProviderGivesTheScreenRecord)
{
    DtmLib::RuntimeClassProvider provider =
        DtmLib::GetRuntimeClassIDInfo(kLibraryFolder, L"DtmLibTestExports.GetDtmRuntimeClass");
    ASSERT_NE(provider, nullptr);
    const DtmLib::RuntimeClassRecord* tab = provider(L"Tab");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->dialogTemplateId, 9794u);
    // An unknown name gives a null record, so callers have to check each lookup and not just the
    // provider.
    EXPECT_EQ(provider(L"Unknown"), nullptr);
}
