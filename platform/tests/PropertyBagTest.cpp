/*
 * Tests the in-memory property bag as its callers see it: values are copied in and out, names
 * match by case, and the type set in the variant passed to Read asks for a conversion. The fixture
 * makes a new, empty bag for each test, so no test sees values left by another. Two small COM
 * objects play the parts around the bag: one records the errors reported to it, the other saves
 * and loads its own fields through IPersistPropertyBag.
 */
#include "platform/automation/ComVariant.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/Persist.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestText.h"

#include <string>
#include <vector>

using wren::test::Text;

namespace {

// Keeps the names and codes of the errors reported to it.
class RecordingErrorLog : public CComObjectRootEx<CComSingleThreadModel>, public IErrorLog {
public:
    BEGIN_COM_MAP(RecordingErrorLog)
        COM_INTERFACE_ENTRY(IErrorLog)
    END_COM_MAP()

    STDMETHOD(AddError)(LPCOLESTR name, EXCEPINFO* info) override
    {
        // Copies the text into a string of its own, so the entry does not depend on how long the
        // caller's name lives.
        names.emplace_back(name);
        codes.push_back(info->scode);
        return S_OK;
    }

    // Filled in step with codes: entry i of both lists comes from the same report.
    std::vector<std::wstring> names;
    std::vector<HRESULT> codes;
};

class MemoryPropertyBagTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can use bag without
    // checking it.
    void SetUp() override { ASSERT_OK(CreateMemoryPropertyBag(&bag)); }

    CComPtr<IPropertyBag> bag;
};

TEST_F(MemoryPropertyBagTest, WriteKeepsACopyThatReadGivesBack)
{
    CComVariant tag(L"TT-101");
    ASSERT_OK(bag->Write(L"DeviceTag", &tag));
    // Frees the caller's string and puts another in its place; a bag that had kept the pointer
    // could no longer give TT-101.
    tag = L"changed";
    CComVariant read;
    ASSERT_OK(bag->Read(L"DeviceTag", &read, nullptr));
    ASSERT_EQ(read.vt, VT_BSTR);
    EXPECT_EQ(Text(read.bstrVal), L"TT-101");

    CComVariant again(L"previous content");  // VT_BSTR asks for text: released and replaced
    ASSERT_OK(bag->Read(L"DeviceTag", &again, nullptr));
    EXPECT_EQ(Text(again.bstrVal), L"TT-101");
    // Both variants free their string when they end, so each read has to hand out a copy of its
    // own.
    EXPECT_NE(again.bstrVal, read.bstrVal);
}

TEST_F(MemoryPropertyBagTest, MissingPropertyIsInvalidArgAndGoesToTheErrorLog)
{
    CComPtr<CComObject<RecordingErrorLog>> log = MakeComObject<RecordingErrorLog>();
    // Filled beforehand, so that the checks below can tell that a failed read leaves the variant
    // alone.
    CComVariant read(5);
    EXPECT_HR(E_INVALIDARG, bag->Read(L"LanguageCode", &read, log));
    EXPECT_EQ(read.vt, VT_I4);
    EXPECT_EQ(read.lVal, 5);
    EXPECT_EQ(log->names, std::vector<std::wstring>{L"LanguageCode"});
    EXPECT_EQ(log->codes, std::vector<HRESULT>{E_INVALIDARG});
    // The log is optional, and the result is the same without one.
    EXPECT_HR(E_INVALIDARG, bag->Read(L"LanguageCode", &read, nullptr));
}

TEST_F(MemoryPropertyBagTest, NamesMatchExactlyAndWriteReplaces)
{
    CComVariant first(1), second(2);
    ASSERT_OK(bag->Write(L"BusAddress", &first));
    ASSERT_OK(bag->Write(L"BusAddress", &second));
    CComVariant read;
    EXPECT_HR(E_INVALIDARG, bag->Read(L"busaddress", &read, nullptr));
    ASSERT_OK(bag->Read(L"BusAddress", &read, nullptr));
    EXPECT_EQ(read.lVal, 2);
    // Names and Contains are called on the class rather than on IPropertyBag. The cast holds only
    // as long as CreateMemoryPropertyBag makes exactly a CComObject<MemoryPropertyBag>.
    auto* memory = static_cast<CComObject<MemoryPropertyBag>*>(bag.p);
    // One name after two writes shows that the second replaced the first instead of adding an
    // entry.
    EXPECT_EQ(memory->Names(), std::vector<std::wstring>{L"BusAddress"});
    EXPECT_TRUE(memory->Contains(L"BusAddress"));
}

TEST_F(MemoryPropertyBagTest, ReadGivesTheTypeThatThePassedVariantAsksFor)
{
    CComVariant stored(12);
    ASSERT_OK(bag->Write(L"DtmDataStage", &stored));
    CComVariant same;
    // Setting the type with no value is enough to make the request.
    same.vt = VT_I4;
    ASSERT_OK(bag->Read(L"DtmDataStage", &same, nullptr));
    EXPECT_EQ(same.lVal, 12);

    // Tries the conversion from number to text outside the bag first. Where VariantChangeType is
    // not implemented the rest is skipped, while the checks above have already run.
    CComVariant probe(12);
    CComVariant probed;
    if (VariantChangeType(&probed, &probe, 0, VT_BSTR) == E_NOTIMPL) {
        GTEST_SKIP() << "needs VariantChangeType";
    }
    CComVariant asText;
    asText.vt = VT_BSTR;
    ASSERT_OK(bag->Read(L"DtmDataStage", &asText, nullptr));
    ASSERT_EQ(asText.vt, VT_BSTR);
    EXPECT_EQ(Text(asText.bstrVal), L"12");

    // This text has no numeric reading, so asking for it as VT_I4 must fail.
    CComVariant word(L"twelve");
    ASSERT_OK(bag->Write(L"DeviceTag", &word));
    CComVariant number(7);
    EXPECT_TRUE(FAILED(bag->Read(L"DeviceTag", &number, nullptr)));
    EXPECT_EQ(number.vt, VT_I4);  // left as it came
    EXPECT_EQ(number.lVal, 7);
}

TEST_F(MemoryPropertyBagTest, ByReferenceValueIsStoredNotItsPointer)
{
    // Before: the bag kept the caller's pointers, which dangled once the caller's storage went.
    {
        LONG address = 12;
        BSTR tag = SysAllocString(L"TT-101");
        VARIANT byRef;
        VariantInit(&byRef);
        byRef.vt = VT_BYREF | VT_I4;
        byRef.plVal = &address;
        ASSERT_OK(bag->Write(L"BusAddress", &byRef));
        byRef.vt = VT_BYREF | VT_BSTR;
        byRef.pbstrVal = &tag;
        ASSERT_OK(bag->Write(L"DeviceTag", &byRef));
        // Changes one source and frees the other after both writes. A bag that had kept the
        // pointers would now read 99 for the address and freed memory for the tag.
        address = 99;
        SysFreeString(tag);
        tag = nullptr;
    }
    CComVariant address;
    ASSERT_OK(bag->Read(L"BusAddress", &address, nullptr));
    // The stored type has lost VT_BYREF along with the pointer.
    EXPECT_EQ(address.vt, VT_I4);
    EXPECT_EQ(address.lVal, 12);
    CComVariant tag;
    ASSERT_OK(bag->Read(L"DeviceTag", &tag, nullptr));
    ASSERT_EQ(tag.vt, VT_BSTR);
    EXPECT_EQ(Text(tag.bstrVal), L"TT-101");
}

TEST_F(MemoryPropertyBagTest, RejectsNullArguments)
{
    CComVariant value;
    EXPECT_HR(E_POINTER, bag->Read(nullptr, &value, nullptr));
    EXPECT_HR(E_POINTER, bag->Read(L"a", nullptr, nullptr));
    EXPECT_HR(E_POINTER, bag->Write(nullptr, &value));
    EXPECT_HR(E_POINTER, bag->Write(L"a", nullptr));
    EXPECT_HR(E_POINTER, CreateMemoryPropertyBag(nullptr));
}

DECLARE_CLSID(TaggedDevice, "{3E9A7C21-55B4-4F0D-8C6E-1D2F3A4B5C6D}");

// Saves its tag and address as named values, the way a frame asks a DTM to.
class TaggedDevice : public CComObjectRootEx<CComSingleThreadModel>, public IPersistPropertyBag {
public:
    BEGIN_COM_MAP(TaggedDevice)
        COM_INTERFACE_ENTRY(IPersistPropertyBag)
    END_COM_MAP()

    STDMETHOD(GetClassID)(CLSID* clsid) override
    {
        *clsid = CLSID_TaggedDevice;
        return S_OK;
    }
    STDMETHOD(InitNew)() override { return S_OK; }
    STDMETHOD(Load)(IPropertyBag* bag, IErrorLog* log) override
    {
        CComVariant tagValue;
        // Asks the bag for text, which is what makes bstrVal the right member to read below.
        tagValue.vt = VT_BSTR;
        HRESULT hr = bag->Read(L"DeviceTag", &tagValue, log);
        if (FAILED(hr)) return hr;
        // Left empty, so the value comes back in its stored type. Save wraps a BYTE, which is
        // stored as VT_UI1, and bVal is the member that goes with it.
        CComVariant address;
        hr = bag->Read(L"BusAddress", &address, log);
        if (FAILED(hr)) return hr;
        // The fields are assigned only after both reads succeeded, so a bag without BusAddress
        // does not leave the object half loaded.
        tag = Text(tagValue.bstrVal);
        busAddress = address.bVal;
        return S_OK;
    }
    // Both flags are ignored: the two values are written on each call, whatever has changed since
    // the last one.
    STDMETHOD(Save)(IPropertyBag* bag, BOOL, BOOL) override
    {
        CComVariant tagValue{std::wstring_view(tag)};
        HRESULT hr = bag->Write(L"DeviceTag", &tagValue);
        if (FAILED(hr)) return hr;
        CComVariant address(busAddress);
        return bag->Write(L"BusAddress", &address);
    }

    std::wstring tag;
    BYTE busAddress = 0;
};

TEST_F(MemoryPropertyBagTest, CarriesAnObjectsStateToAnotherObject)
{
    CComPtr<CComObject<TaggedDevice>> saved = MakeComObject<TaggedDevice>();
    saved->tag = L"TT-7";
    saved->busAddress = 3;
    ASSERT_OK(saved->Save(bag, TRUE, TRUE));

    CComPtr<CComObject<TaggedDevice>> loaded = MakeComObject<TaggedDevice>();
    CComPtr<IPersistPropertyBag> persist;
    ASSERT_OK(loaded.QueryInterface(&persist));
    ASSERT_OK(persist->Load(bag, nullptr));
    EXPECT_EQ(loaded->tag, L"TT-7");
    EXPECT_EQ(loaded->busAddress, 3);

    CComPtr<IPropertyBag> empty;
    ASSERT_OK(CreateMemoryPropertyBag(&empty));
    // Load stops at its first read, of DeviceTag, and passes on the bag's code for a missing name.
    EXPECT_HR(E_INVALIDARG, persist->Load(empty, nullptr));
}

}  // namespace
