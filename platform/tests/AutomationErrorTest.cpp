/*
 * Checks how an error number becomes an HRESULT and comes back with its texts.
 * RaiseAutomationError leaves source and description in the calling thread's error record and
 * returns the HRESULT; TakeAutomationError reads that record, empties it and fills gaps from the
 * HRESULT alone. The order therefore matters: a second take for the same HRESULT finds only the
 * standard text. The last test works on the error object itself, through ICreateErrorInfo,
 * SetErrorInfo and GetErrorInfo.
 */
#include "platform/automation/AutomationError.h"
#include "platform/automation/ErrorInfo.h"
#include "platform/com/ComPtr.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <thread>

namespace {

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

TEST(AutomationError, NumbersTravelAsControlFailuresWithTheirStandardTexts)
{
    // The number sits in the low word under 0x800A: 380 is 0x17C, so it travels as 0x800A017C, and
    // 457 is 0x1C9, giving 0x800A01C9.
    const struct {
        LONG number;
        HRESULT hr;
        const wchar_t* description;
    } cases[] = {
        {5, HResultOf(0x800A0005), L"Invalid procedure call or argument"},
        {6, HResultOf(0x800A0006), L"Overflow"},
        {7, HResultOf(0x800A0007), L"Out of memory"},
        {9, HResultOf(0x800A0009), L"Subscript out of range"},
        {13, HResultOf(0x800A000D), L"Type mismatch"},
        {91, HResultOf(0x800A005B), L"Object variable or With block variable not set"},
        {94, HResultOf(0x800A005E), L"Invalid use of Null"},
        {380, HResultOf(0x800A017C), L"Invalid property value"},
        {457, HResultOf(0x800A01C9), L"This key is already associated with an element of this collection"},
        {1001, HResultOf(0x800A03E9), L"Application-defined or object-defined error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(HResultFromErrorNumber(c.number), c.hr);
        EXPECT_EQ(ErrorNumberFromHResult(c.hr), c.number);
        EXPECT_EQ(StandardErrorDescription(c.number), c.description);

        // Raised without a description, the error carries the standard one.
        EXPECT_EQ(RaiseAutomationError(c.number, L"Test.Source"), c.hr);
        const AutomationError error = TakeAutomationError(c.hr);
        EXPECT_EQ(error.number, c.number);
        EXPECT_EQ(error.source, L"Test.Source");
        EXPECT_EQ(error.description, c.description);
    }
}

TEST(AutomationError, OtherFailuresShowTheirHResult)
{
    EXPECT_EQ(ErrorNumberFromHResult(S_OK), 0);
    // E_FAIL is no control failure, so the whole HRESULT serves as the number.
    EXPECT_EQ(ErrorNumberFromHResult(E_FAIL), E_FAIL);
    const AutomationError error = TakeAutomationError(E_FAIL);
    EXPECT_EQ(error.number, E_FAIL);
    EXPECT_EQ(error.source, L"");
    EXPECT_EQ(Narrow(error.description), "Unspecified error");
}

TEST(AutomationError, TakingTheErrorClearsTheThreadsRecord)
{
    const HRESULT hr = RaiseAutomationError(1001, L"DTMControlsWrenR1.Dictionary", L"Invalid key");
    const AutomationError first = TakeAutomationError(hr);
    EXPECT_EQ(first.description, L"Invalid key");
    EXPECT_EQ(first.source, L"DTMControlsWrenR1.Dictionary");

    // The HRESULT still yields 1001, since 0x3E9 is its low word, but the source is lost and the
    // description falls back to the standard one.
    const AutomationError second = TakeAutomationError(hr);
    EXPECT_EQ(second.number, 1001);
    EXPECT_EQ(second.source, L"");
    EXPECT_EQ(second.description, L"Application-defined or object-defined error");
}

TEST(AutomationError, EveryThreadHasItsOwnRecord)
{
    const HRESULT hr = RaiseAutomationError(457, L"Main");
    std::wstring seenByOther = L"(not run)";
    std::thread other([&] {
        CComPtr<IErrorInfo> info;
        // Looked up before this thread raises its own error, so only a record leaking over from
        // the main thread could be seen.
        seenByOther = GetErrorInfo(0, &info) == S_FALSE && !info ? L"none" : L"some";
        (void)RaiseAutomationError(5, L"Other");
    });
    other.join();
    EXPECT_EQ(seenByOther, L"none");
    EXPECT_EQ(TakeAutomationError(hr).source, L"Main");
}

TEST(ErrorInfo, KeepsWhatIsSetAndHandsOutCopies)
{
    CComPtr<ICreateErrorInfo> create;
    ASSERT_OK(CreateErrorInfo(&create));
    CComQIPtr<IErrorInfo> info(create);
    ASSERT_TRUE(info);

    // A value no call would return, so the check below proves that GetDescription writes null.
    BSTR text = reinterpret_cast<BSTR>(1);
    ASSERT_OK(info->GetDescription(&text));
    EXPECT_EQ(text, nullptr);  // never set

    wchar_t source[] = L"Source";
    ASSERT_OK(create->SetSource(source));
    // Changing the buffer after the call shows that the object kept its own copy.
    source[0] = L'X';
    ASSERT_OK(create->SetHelpContext(42));
    ASSERT_OK(create->SetGUID(IID_IErrorInfo));
    ASSERT_OK(info->GetSource(&text));
    EXPECT_EQ(std::wstring(text), L"Source");
    SysFreeString(text);
    DWORD context = 0;
    ASSERT_OK(info->GetHelpContext(&context));
    EXPECT_EQ(context, 42u);
    GUID guid{};
    ASSERT_OK(info->GetGUID(&guid));
    EXPECT_EQ(guid, IID_IErrorInfo);

    ASSERT_OK(SetErrorInfo(0, info));
    CComPtr<IErrorInfo> taken;
    ASSERT_OK(GetErrorInfo(0, &taken));
    EXPECT_EQ(taken.p, info.p);
    // GetErrorInfo hands the record over and clears it, so the second call finds nothing.
    CComPtr<IErrorInfo> none;
    EXPECT_HR(S_FALSE, GetErrorInfo(0, &none));
    EXPECT_FALSE(none);
    EXPECT_HR(E_INVALIDARG, SetErrorInfo(1, info));
}

}  // namespace
