#pragma once
// Helpers of the data source and configuration helper tests: the text of a test data file,
// and a configuration helper served by a fake business object that holds a configuration.

#include "DtmLib/config/DtmConfigurationHelper.h"

#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace wren::test {

// The UTF-8 text of a file of the test data folder (empty, with a test failure, when it
// cannot be read).
std::wstring ReadTestData(const std::wstring& fileName);

// A fake business object serving configurationXml, and a helper bound to it whose own root
// was loaded from the test data folder's "DtmConfiguration.xml".
class HelperFixture {
public:
    explicit HelperFixture(const std::wstring& configurationXml);
    ~HelperFixture();
    HelperFixture(const HelperFixture&) = delete;
    HelperFixture& operator=(const HelperFixture&) = delete;

    // Calls of one method of the business object so far.
    std::size_t Calls(const wchar_t* method) const { return dtm->Recorder().Count(method); }

    CComPtr<wren::test::FakeGenericDtm> dtm;
    DtmLib::DtmConfigurationHelper helper;
};

}  // namespace wren::test
