// Typed values (nodeTypedValue) of the XML DOM.

#include "XmlTestSupport.h"

#include "platform/automation/SafeArray.h"

#include <vector>

using namespace wren::test;

namespace {

// Builds a response around the given attributes, which go into the markup as they are and so must
// be complete, with names and quotes. The elements carry the FDT namespaces because the data types
// depend on them; the last test shows the same attribute names read as plain text without them.
CComPtr<IXMLDOMDocument2> Response(const std::wstring& dataAttributes,
                                   const std::wstring& statusAttributes = L"deviceStatus='64'")
{
    CComPtr<IXMLDOMDocument2> document = Parse(
        L"<x:FDT xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<x:DataExchangeResponse commandNumber='48' burstFrame='1' communicationReference='ref'>"
        L"<fdt:CommunicationData " +
        dataAttributes +
        L"/>"
        L"<x:Status " +
        statusAttributes + L"/></x:DataExchangeResponse></x:FDT>");
    // Binds the prefixes x and fdt that the paths of these tests use.
    SetProperty(document, L"SelectionNamespaces", kNamespaces);
    return document;
}

// Gives an empty vector both for an empty array and for a value of another type, so a test that
// expects no bytes has to check the type as well.
std::vector<BYTE> ArrayBytes(const VARIANT& value)
{
    std::vector<BYTE> bytes;
    if (value.vt != (VT_ARRAY | VT_UI1)) return bytes;
    void* data = nullptr;
    EXPECT_OK(SafeArrayAccessData(value.parray, &data));
    // Takes the element count of the first dimension as the number of bytes, which holds for the
    // one-dimensional byte arrays used here.
    bytes.assign(static_cast<BYTE*>(data), static_cast<BYTE*>(data) + value.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(value.parray);
    return bytes;
}

TEST(XmlTypedValue, ReadsTableTypesAndTextForEverythingElse)
{
    CComPtr<IXMLDOMDocument2> document = Response(L"byteArray='0A1bff'");
    struct Case {
        const wchar_t* path;
        VARTYPE type;
        // Null stands for a node without a data type, which must report VT_NULL.
        const wchar_t* dataType;
    };
    const Case cases[] = {
        {L"//fdt:CommunicationData/@byteArray", VT_ARRAY | VT_UI1, L"bin.hex"},
        {L"//x:Status/@deviceStatus", VT_UI1, L"ui1"},
        {L"//x:DataExchangeResponse/@commandNumber", VT_UI2, L"ui2"},
        {L"//x:DataExchangeResponse/@burstFrame", VT_BOOL, L"boolean"},
        {L"//x:DataExchangeResponse/@communicationReference", VT_BSTR, nullptr},
        {L"//x:Status", VT_BSTR, nullptr},
    };
    for (const Case& c : cases) {
        CComPtr<IXMLDOMNode> node = Select(document, c.path);
        ASSERT_TRUE(node) << c.path;
        CComVariant value;
        ASSERT_OK(node->get_nodeTypedValue(&value));
        EXPECT_EQ(value.vt, c.type) << c.path;
        CComVariant dataType;
        node->get_dataType(&dataType);
        if (c.dataType) {
            ASSERT_EQ(dataType.vt, VT_BSTR);
            EXPECT_EQ(std::wstring(dataType.bstrVal), c.dataType);
        } else {
            EXPECT_EQ(dataType.vt, VT_NULL);
        }
    }
    CComVariant bytes;
    ASSERT_OK(Select(document, L"//fdt:CommunicationData/@byteArray")->get_nodeTypedValue(&bytes));
    // Two digits make one byte, and upper and lower case count alike: 0A, 1b and ff give 0x0A,
    // 0x1B and 0xFF.
    EXPECT_EQ(ArrayBytes(bytes), (std::vector<BYTE>{0x0A, 0x1B, 0xFF}));
    CComVariant status;
    ASSERT_OK(Select(document, L"//x:Status/@deviceStatus")->get_nodeTypedValue(&status));
    EXPECT_EQ(status.bVal, 64);
    CComVariant burst;
    ASSERT_OK(Select(document, L"//x:DataExchangeResponse/@burstFrame")->get_nodeTypedValue(&burst));
    // An automation boolean is true as VARIANT_TRUE, which is -1, so the stored text "1" must not
    // simply be copied as a number.
    EXPECT_EQ(burst.boolVal, VARIANT_TRUE);
}

TEST(XmlTypedValue, RejectsMalformedTypedText)
{
    struct Case {
        const wchar_t* data;
        const wchar_t* status;
        const wchar_t* path;
        HRESULT expected;
    };
    // Two kinds of error are told apart. Text that is not of the type at all is a mismatch: "0A1"
    // has an odd number of digits, G is no hex digit, and "12abc" must not pass as 12. A proper
    // number outside 0 to 255 is an overflow, even when it is negative or too long for any integer
    // type.
    const Case cases[] = {
        {L"byteArray='0A1'", L"deviceStatus='1'", L"//fdt:CommunicationData/@byteArray", DISP_E_TYPEMISMATCH},
        {L"byteArray='0G'", L"deviceStatus='1'", L"//fdt:CommunicationData/@byteArray", DISP_E_TYPEMISMATCH},
        {L"byteArray=''", L"deviceStatus='256'", L"//x:Status/@deviceStatus", DISP_E_OVERFLOW},
        {L"byteArray=''", L"deviceStatus='-1'", L"//x:Status/@deviceStatus", DISP_E_OVERFLOW},
        {L"byteArray=''", L"deviceStatus='12abc'", L"//x:Status/@deviceStatus", DISP_E_TYPEMISMATCH},
        {L"byteArray=''", L"deviceStatus='99999999999999999999999'", L"//x:Status/@deviceStatus", DISP_E_OVERFLOW},
    };
    for (const Case& c : cases) {
        // The document loads in spite of the malformed attribute; the text is judged only when its
        // typed value is read.
        CComPtr<IXMLDOMDocument2> document = Response(c.data, c.status);
        CComPtr<IXMLDOMNode> node = Select(document, c.path);
        ASSERT_TRUE(node);
        CComVariant value;
        EXPECT_HR(c.expected, node->get_nodeTypedValue(&value)) << c.data << L" " << c.status;
        // A failed read must leave the caller's variant empty and not half filled.
        EXPECT_EQ(value.vt, VT_EMPTY);
    }
    // An empty byte array is a value, not an error.
    CComVariant empty;
    ASSERT_OK(Select(Response(L"byteArray=''"), L"//fdt:CommunicationData/@byteArray")->get_nodeTypedValue(&empty));
    EXPECT_EQ(empty.vt, VT_ARRAY | VT_UI1);
    // Says something only together with the type check above, since ArrayBytes also returns
    // nothing for a value that is no byte array.
    EXPECT_TRUE(ArrayBytes(empty).empty());
}

TEST(XmlTypedValue, WritesTypedValuesInTheirTextForm)
{
    CComPtr<IXMLDOMDocument2> document = Response(L"byteArray='00'");
    CComPtr<IXMLDOMNode> bytes = Select(document, L"//fdt:CommunicationData/@byteArray");
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 3);
    BYTE* data = nullptr;
    ASSERT_OK(SafeArrayAccessData(array, reinterpret_cast<void**>(&data)));
    data[0] = 0x01, data[1] = 0xAB, data[2] = 0x30;
    // The array must be unlocked again, because a locked safe array cannot be destroyed and value
    // is to free it.
    SafeArrayUnaccessData(array);
    CComVariant value;
    value.vt = VT_ARRAY | VT_UI1;
    // From here on value owns the array and frees it at the end of the test, so there is no
    // SafeArrayDestroy. It is used once more in the last check.
    value.parray = array;
    ASSERT_OK(bytes->put_nodeTypedValue(value));
    // Each byte becomes two lower case digits, with a leading zero where needed: 0x01 gives "01"
    // and 0xAB gives "ab".
    EXPECT_EQ(Text(bytes), L"01ab30");

    CComPtr<IXMLDOMNode> burst = Select(document, L"//x:DataExchangeResponse/@burstFrame");
    ASSERT_OK(burst->put_nodeTypedValue(CComVariant(false)));
    EXPECT_EQ(Text(burst), L"0");
    ASSERT_OK(burst->put_nodeTypedValue(CComVariant(L"true")));
    // The stored form is the typed one and not the text handed in: "true" is converted to a
    // boolean and written as "1".
    EXPECT_EQ(Text(burst), L"1");

    CComPtr<IXMLDOMNode> status = Select(document, L"//x:Status/@deviceStatus");
    // The type of the variant need not match the attribute. A short is converted as long as its
    // number fits into 0 to 255, which 200 does and 300 below does not.
    ASSERT_OK(status->put_nodeTypedValue(CComVariant(static_cast<short>(200))));
    EXPECT_EQ(Text(status), L"200");
    EXPECT_HR(DISP_E_OVERFLOW, status->put_nodeTypedValue(CComVariant(300)));
    EXPECT_HR(DISP_E_TYPEMISMATCH, status->put_nodeTypedValue(CComVariant(L"many")));
    // Both refused values above must leave the last good one in place.
    EXPECT_EQ(Text(status), L"200");

    // An untyped attribute stores the text of whatever value it gets.
    CComPtr<IXMLDOMNode> reference = Select(document, L"//x:DataExchangeResponse/@communicationReference");
    ASSERT_OK(reference->put_nodeTypedValue(CComVariant(L" 12")));
    EXPECT_EQ(Text(reference), L" 12");
    ASSERT_OK(reference->put_nodeTypedValue(CComVariant(-3)));
    EXPECT_EQ(Text(reference), L"-3");
    ASSERT_OK(reference->put_nodeTypedValue(CComVariant(1.5)));
    EXPECT_EQ(Text(reference), L"1.5");
    // A byte array is the exception: it is not turned into text for an attribute without a type.
    EXPECT_HR(DISP_E_TYPEMISMATCH, reference->put_nodeTypedValue(value));
}

TEST(XmlTypedValue, DatesReadAndWriteAsAutomationDates)
{
    CComPtr<IXMLDOMDocument2> document = Parse(
        L"<x:FDT xmlns:x='x-schema:FDTHARTChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<x:FDTChannelType><fdt:VersionInformation name='n' date='2014-05-06'/></x:FDTChannelType></x:FDT>");
    CComPtr<IXMLDOMNode> date = Select(document, L"//@date");
    CComVariant value;
    ASSERT_OK(date->get_nodeTypedValue(&value));
    ASSERT_EQ(value.vt, VT_DATE);
    // Automation dates count days from 1899-12-30, with the time of day as the fraction.
    EXPECT_DOUBLE_EQ(value.date, 41765.0);  // 2014-05-06

    // The fraction .75 is 18 hours. The attribute holds a date only, so the time is dropped when
    // it is written.
    ASSERT_OK(date->put_nodeTypedValue(CComVariant(36526.75, VT_DATE)));  // 2000-01-01 18:00
    EXPECT_EQ(Text(date), L"2000-01-01");
    ASSERT_OK(date->put_nodeTypedValue(CComVariant(L"1999-12-31T23:59:59")));
    EXPECT_EQ(Text(date), L"1999-12-31");
    // The text has the right form but February has no 30th day, so the calendar has to be checked
    // and not just the pattern.
    EXPECT_HR(DISP_E_TYPEMISMATCH, date->put_nodeTypedValue(CComVariant(L"2014-02-30")));

    CComPtr<IXMLDOMNode> name = Select(document, L"//@name");
    ASSERT_OK(name->put_nodeTypedValue(CComVariant(41765.5, VT_DATE)));
    // Without a data type nothing is cut off, so the date is written with its time: the fraction
    // .5 gives 12:00:00.
    EXPECT_EQ(Text(name), L"2014-05-06T12:00:00");
}

TEST(XmlTypedValue, AttributesOutsideFdtNamespacesReadAsText)
{
    // The value "0A1" is chosen because it is a type mismatch as bin.hex. If the attribute name
    // alone decided the type, reading it would fail here.
    CComPtr<IXMLDOMDocument2> document =
        Parse(L"<Status deviceStatus='64'><CommunicationData byteArray='0A1'/></Status>");
    for (const wchar_t* path : {L"Status/@deviceStatus", L"Status/CommunicationData/@byteArray"}) {
        CComVariant value;
        ASSERT_OK(Select(document, path)->get_nodeTypedValue(&value));
        EXPECT_EQ(value.vt, VT_BSTR) << path;
    }
}

}  // namespace
