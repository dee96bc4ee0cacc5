// The configuration errors (function 9461): one reason per Next for the bits of the two bytes,
// the page message when none is set, and the failed read.
#include "device/methods/configerrors/ReadConfigErrorWizard.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace config_errors {

using ::testing::ElementsAreArray;

class ConfigErrorsMethodTest : public MethodFixture {
protected:
    void OpenWith(int config2, int config1)
    {
        // Protection and lock are cleared first so that the start checks cannot stop the method
        // before it reads the two bytes.
        SetDeviceState(0, 0);
        bench.ScriptRead(L"detailed_invalid_config2",
                         {MethodBench::Value(L"detailed_invalid_config2", CComVariant(config2))});
        bench.ScriptRead(L"detailed_invalid_config1",
                         {MethodBench::Value(L"detailed_invalid_config1", CComVariant(config1))});
        Open(L"ReadConfigErrors", 9461);
    }
    std::wstring Text(const std::wstring& key)
    {
        CComBSTR text;
        // When the lookup fails or gives no text, the key itself is returned, so a mismatch names
        // the missing string instead of showing an empty one.
        if (FAILED(dtm->GetString(CComBSTR(key.c_str()), &text)) || !text) return key;
        return BstrToWString(text);
    }
    // The texts the page shows, one per Next, until the method completes.
    std::vector<std::wstring> ShownReasons()
    {
        std::vector<std::wstring> shown;
        // Every Next stays on the same page with another text, so the page name tells when the
        // reasons run out. Two bytes give at most 16 reasons; the limit of 20 leaves room for them
        // and stops a page that never moves on.
        for (int guard = 0; guard < 20 && ActiveName() == L"DisplayInvalidConfig1"; ++guard) {
            shown.push_back(ControlName(kMethodMessageControl));
            EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
            Click(DtmLib::kMethodOkButton);
        }
        return shown;
    }
};

TEST_F(ConfigErrorsMethodTest, OneReasonPerNextInBitOrderSecondByteFirst)
{
    // The byte comes first: reason(2, 0) gives "invalid_config2_bit0_label".
    auto reason = [](int byte, int bit) { return FormatWide(L"invalid_config%d_bit%d_label", byte, bit); };
    // 0x05 sets bits 0 and 2 and 0x80 sets bit 7, giving three reasons, those of config2 first. In
    // the last row 0x100 has only bit 8 and yields nothing, while 0x240 is bits 9 and 6 and yields
    // bit 6 alone.
    const struct {
        const char* name;
        int config2;
        int config1;
        std::vector<std::wstring> keys;
    } cases[] = {
        {"0x05 and 0x80", 0x05, 0x80, {reason(2, 0), reason(2, 2), reason(1, 7)}},
        {"first byte only", 0x00, 0x03, {reason(1, 0), reason(1, 1)}},
        {"all of the second",
         0xFF,
         0x00,
         {reason(2, 0), reason(2, 1), reason(2, 2), reason(2, 3), reason(2, 4), reason(2, 5), reason(2, 6),
          reason(2, 7)}},
        {"bits above 7 ignored", 0x100, 0x240, {reason(1, 6)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenWith(row.config2, row.config1);
        std::vector<std::wstring> expected;
        for (const std::wstring& key : row.keys) expected.push_back(Text(key));
        ASSERT_EQ(ActiveName(), L"DisplayInvalidConfig1");
        // ShownReasons clicks through to the end, so the next check sees the page after the last
        // reason.
        EXPECT_THAT(ShownReasons(), ElementsAreArray(expected));
        EXPECT_EQ(ActiveName(), L"MethodCompletePage");
        // IsSupersetOf ignores order and allows further reads, such as those of the start checks.
        EXPECT_THAT(bench.trace,
                    ::testing::IsSupersetOf({L"read:detailed_invalid_config2", L"read:detailed_invalid_config1"}));
    }
}

TEST_F(ConfigErrorsMethodTest, NoReasonShowsThePageMessage)
{
    OpenWith(0, 0);
    ASSERT_EQ(ActiveName(), L"DisplayInvalidConfig1");
    // With no bit set the page is still shown, and a single Next completes the method.
    EXPECT_EQ(ControlName(kMethodMessageControl), Text(L"no_configuration_errors_text"));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
}

TEST_F(ConfigErrorsMethodTest, FailedReadEndsOnTheAbortPage)
{
    // The first status has its top bit set and the second does not; both must count as a failed
    // read.
    for (const std::uint32_t status : {0x80000999u, 0x04000000u}) {
        SCOPED_TRACE(status);
        Reset();
        SetDeviceState(0, 0);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(status), L"Refused");
        bench.ScriptRead(L"detailed_invalid_config2", {MethodBench::Failure(L"detailed_invalid_config2", status)});
        // The other byte reads well and has bit 0 set, yet its reason must not appear: one failed
        // read ends the method.
        bench.ScriptRead(L"detailed_invalid_config1",
                         {MethodBench::Value(L"detailed_invalid_config1", CComVariant(1))});
        Open(L"ReadConfigErrors", 9461);
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl), L"Refused");
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    }
}

}  // namespace config_errors
}  // namespace wren::test
