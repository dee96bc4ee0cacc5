/*
 * Loads test data files as UTF-8 text and sets up a configuration helper on a fake business object
 * that has loaded such a text.
 */
#include "DataSourceTestSupport.h"

#include "ConfigTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace wren::test {

std::wstring ReadTestData(const std::wstring& fileName)
{
    std::ifstream file(wren::test::ToUtf8(TestDataPath(fileName)), std::ios::binary);
    if (!file) {
        // Marks the test as failed without stopping it, so the caller goes on with an empty text.
        ADD_FAILURE() << "cannot read the test data file " << wren::test::ToUtf8(fileName);
        return std::wstring();
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return wren::test::FromUtf8(bytes);
}

HelperFixture::HelperFixture(const std::wstring& configurationXml) : dtm(wren::test::FakeGenericDtm::Create())
{
    EXPECT_OK(dtm->LoadConfiguration(configurationXml));
    dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", std::wstring(WREN_DTMLIB_TESTDATA) + L"/");
    helper.SetGenericDtm(dtm);
    // Runs last, once the helper has its business object.
    helper.Initialize();
}

HelperFixture::~HelperFixture() { helper.ClearCaches(); }

}  // namespace wren::test
