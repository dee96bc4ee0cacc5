// The HART device DTM base's channels: creation from the channel modules, the channel
// configuration text, the channel parameter documents, and the persisted HART state.
#include "HartDtmFixture.h"

#include "hartlib/ChannelConfigurationText.h"

#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/data/PersistManager.h"

#include "platform/automation/ErrorInfo.h"
#include "platform/persist/MemoryPropertyBag.h"
#include "platform/persist/MemoryStream.h"
#include "platform/text/Utf8.h"

#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

using namespace HartDtmTest;
using HartLib::ChannelIni;

namespace {

// Parses the text anew on each call, so a check sees what the text holds now and not an earlier
// state. A key that is absent comes back as "(missing)", which lets a test assert absence the same
// way as a value.
std::wstring Value(const std::string& text, const wchar_t* section, const wchar_t* key)
{
    ChannelIni reader;
    HartLib::LoadChannelIni(reader, text);
    return HartLib::ChannelIniText(reader, section, key, L"(missing)");
}

// The list keeps the order in which the reader reports the sections, and list comparison is
// order-sensitive, so the callers pin the order as well as the names.
std::list<std::wstring> Sections(const std::string& text)
{
    ChannelIni reader;
    HartLib::LoadChannelIni(reader, text);
    return HartLib::ChannelIniSections(reader);
}

// --- Creation ---------------------------------------------------------------------------------

TEST_F(HartDtmTest, NewDtmDescribesEveryChannelWithRunningNumbersAndBitOffsets)
{
    // Create without an argument leaves the DTM initialised with its channels made. Tests that
    // pass false call InitNew or Load themselves.
    Create();
    const std::string& text = Dtm()._ChannelConfiguration;
    EXPECT_EQ(Sections(text), (std::list<std::wstring>{L"Modules", L"pv", L"sv", L"relay1"}));
    // Channel numbers run on across the modules: pv 0 and sv 1 from sensor, relay1 2 from output.
    // Bit positions do not: sv starts at 32 because the 4 in pv's bitLength counts bytes (4 * 8),
    // while relay1 in the next module is at 2 and not somewhere after sv. A relay1 request of
    // "(missing)" means that the key is not written at all.
    struct Row {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } rows[] = {
        {L"Modules", L"sensor", L"single"},
        {L"Modules", L"output", L"relay"},
        {L"pv", L"name", L"pv"},
        {L"pv", L"dataType", L"float"},
        {L"pv", L"channelType", L"input"},
        {L"pv", L"label", L"pv_label"},
        {L"pv", L"commandNumber", L"1"},
        {L"pv", L"operation", L"read"},
        {L"pv", L"bitPosition", L"0"},
        {L"pv", L"bitLength", L"4"},
        {L"pv", L"api", L"0"},
        {L"pv", L"channelNumber", L"0"},
        {L"pv", L"protected", L"false"},
        {L"pv", L"response", L"pv"},
        {L"pv", L"request", L"sv"},
        {L"sv", L"bitPosition", L"32"},
        {L"sv", L"channelNumber", L"1"},
        {L"sv", L"protected", L"true"},
        {L"sv", L"api", L"1"},
        {L"relay1", L"dataType", L"byte"},
        {L"relay1", L"bitPosition", L"2"},
        {L"relay1", L"channelNumber", L"2"},
        {L"relay1", L"response", L"relay1"},
        {L"relay1", L"request", L"(missing)"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Value(text, row.section, row.key), row.value) << row.section << " " << row.key;
    }
    // The checks above go through the INI reader, which would hide a change of layout. This one
    // looks at the raw text.
    EXPECT_NE(text.find("name = pv\n"), std::string::npos) << "lines of key, blank, equals sign, blank, value";
}

TEST_F(HartDtmTest, ModulesWithoutConfigurationOrChannelsAddNoChannels)
{
    // The file must be in place before InitNew, which builds the channels from it. Two entries are
    // expected to log an error: "missing" has no module configuration, and "unknown" is no option
    // of output.
    installation.WriteFile("DefaultChannelConfiguration.ini",
                           "[Modules]\nmissing = any\nsensor = none\noutput = unknown\nlater = x\n");
    // Initialisation is held back so that the log capture is already running when InitNew creates
    // the channels and logs its errors. InitNew still succeeds: a module that cannot be resolved
    // costs its channels, not the instance.
    Create(false);
    wren::test::LogCapture capture;
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    EXPECT_TRUE(ChannelNames().empty());
    EXPECT_EQ(Sections(Dtm()._ChannelConfiguration), std::list<std::wstring>{L"Modules"});
    // The choice of a module without channels stays in the text, although no channel section
    // follows from it.
    EXPECT_EQ(Value(Dtm()._ChannelConfiguration, L"Modules", L"sensor"), L"none");
    const std::vector<std::string> errors = capture.Errors();
    for (const char* expected :
         {"CHartDeviceDtmBase::CreateChannels unable to find the module configuration item = missing",
          "CHartDeviceDtmBase::CreateChannels unable to find the option configuration item = unknown"}) {
        // A whole logged line has to equal the expected one, but further errors and their order
        // are not restricted.
        EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end()) << expected;
    }
}

TEST_F(HartDtmTest, WithoutDefaultConfigurationTheDtmHasNoChannels)
{
    // Removed before Create, because Create already runs the initialisation that looks for the
    // file.
    installation.RemoveFile("DefaultChannelConfiguration.ini");
    Create();
    EXPECT_TRUE(ChannelNames().empty());
    EXPECT_TRUE(Dtm()._ChannelConfiguration.empty());
}

// A 20 MB line took 631 MB in the INI library: a channel configuration's lines are bounded.
TEST(ChannelConfigurationText, ALineLongerThanTheBoundIsRefusedByItsNumber)
{
    // Exactly as long as the bound, so the cases below can sit on it and one byte past it.
    const std::string longest(HartLib::kMaxChannelConfigurationLine, 'x');
    const struct {
        const char* what;
        std::string text;
        const char* fault;  // "" when taken
    } cases[] = {
        {"empty", "", ""},
        {"lines at the bound", "[Modules]\n" + longest + "\r\n" + longest, ""},
        {"the first line one byte longer", longest + "y\n[Modules]\n", "line 1 is 4097 bytes long, more than the 4096"},
        {"the third line far longer", "[Modules]\n\n" + std::string(5'000'000, 'x'), "line 3 is 5000000 bytes long"},
    };
    for (const auto& c : cases) {
        const std::string fault = HartLib::ChannelConfigurationFault(c.text);
        // An accepted text must give exactly an empty fault, while for a refused one it is enough
        // that the message contains the expected part.
        if (*c.fault == '\0') {
            EXPECT_EQ(fault, "") << c.what;
        } else {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
        }
    }
}

TEST_F(HartDtmTest, ADefaultConfigurationWithALineBeyondTheBoundRefusesANewInstance)
{
    // The long line is the second one and has 5009 bytes: 9 for "output = " and 5000 for the
    // value.
    installation.WriteFile("DefaultChannelConfiguration.ini", "[Modules]\noutput = " + std::string(5000, 'r') + "\n");
    Create(false);
    // InitNew reports success even though the configuration is refused. The reason is kept in
    // _NewInstanceFault, and the DTM is left without channels.
    ASSERT_OK(As<IPersistStreamInit>()->InitNew());
    EXPECT_TRUE(ChannelNames().empty());
    EXPECT_NE(
        Dtm()._NewInstanceFault.find(L"DefaultChannelConfiguration.ini: it is no channel configuration: line 2 is "
                                     L"5009 bytes long"),
        std::wstring::npos)
        << wren::utf8::FromWide(Dtm()._NewInstanceFault);
}

TEST_F(HartDtmTest, ChannelsAreReplacedOnEveryCreationAndReleasedWithTheDtm)
{
    Create();
    // The DTM already has pv, sv and relay1 from the default configuration. Only relay1 may be
    // left, and once, so the new set replaces the old one and is not added to it.
    Dtm().CreateChannels("[Modules]\noutput = relay\n", false);
    EXPECT_EQ(ChannelNames(), std::vector<std::wstring>{L"relay1"});
    CComPtr<IFdtChannelCollection> collection;
    ASSERT_OK(Dtm().HandleGetChannelsCollection(&collection));
    EXPECT_TRUE(collection);
    // The collection is asked for its dictionary interface, through which a channel is found by
    // the same name that its section carries.
    CComQIPtr<IChannelDictionary> dictionary(collection.p);
    CComPtr<IFdtChannel> channel;
    ASSERT_OK(dictionary->Item(CComBSTR(L"relay1"), &channel));
    CComQIPtr<IGenericFdtChannel> named(channel.p);
    CComBSTR name;
    ASSERT_OK(named->get_Name(&name));
    EXPECT_EQ(std::wstring(name.m_str), L"relay1");
    // Called while collection, dictionary, channel and named still hold references. The DTM's own
    // list must be empty afterwards regardless of such outside holders.
    EXPECT_EQ(Dtm().ReleaseChannels(), 0);
    EXPECT_TRUE(ChannelNames().empty());
}

// --- Channel parameter documents ------------------------------------------------------------

class ChannelData : public HartDtmTest {
protected:
    // Each test starts from the default configuration, with pv, sv and relay1 in the text.
    void SetUp() override { Create(); }

    // Returns an empty string when no document was handed out; a null BSTR must not reach the
    // wstring constructor. The result code is checked here, so a test that expects a refusal
    // passes its code as the third argument.
    std::wstring Get(const wchar_t* channel, const wchar_t* protocol = kHartProtocol, HRESULT expected = S_OK)
    {
        CComBSTR document;
        EXPECT_HR(expected,
                  Dtm().HandleGetChannelData(CComBSTR(L"ctx"), CComBSTR(protocol), CComBSTR(channel), &document));
        return document.m_str != nullptr ? std::wstring(document.m_str) : std::wstring();
    }
    // The flag starts as VARIANT_TRUE, so a refusal is only seen if the handler writes
    // VARIANT_FALSE itself. The call has to succeed in both cases: a refused document is reported
    // through the flag and not through the HRESULT.
    VARIANT_BOOL Set(const wchar_t* channel, const std::wstring& document, const wchar_t* protocol = kHartProtocol)
    {
        VARIANT_BOOL accepted = VARIANT_TRUE;
        EXPECT_OK(Dtm().HandleSetChannelData(CComBSTR(L"ctx"), CComBSTR(protocol), CComBSTR(channel),
                                             CComBSTR(document.c_str()), &accepted));
        return accepted;
    }
    // Replaces the text only and creates no channel. Documents for a section such as "c" can still
    // be fetched afterwards, because the handler looks the channel up in the text.
    void UseSection(const std::string& section) { Dtm()._ChannelConfiguration = "[Modules]\n" + section; }
};

TEST_F(ChannelData, HartDocumentOfAReadChannel)
{
    // The frame's release decides which template is used; with 0 the DTM takes
    // ChannelParameter1_2.xml instead, so the test does not leave it to the default.
    Dtm()._FrameFdtVersion.release = 1;
    const Xml xml(Get(L"pv"));
    ASSERT_TRUE(xml.Loaded());
    EXPECT_EQ(xml.Attribute(L"//c:FDTChannel", L"fdt:tag"), L"pv_label");
    EXPECT_EQ(xml.Attribute(L"//c:FDTChannel", L"fdt:id"), L"pv");
    // The section's 4 is multiplied by eight on its way into the document: 4 * 8 = 32.
    EXPECT_EQ(xml.Attribute(L"//c:FDTChannel", L"byteLength"), L"32");
    EXPECT_EQ(xml.Attribute(L"//c:FDTChannel", L"fdt:dataType"), L"float");
    EXPECT_EQ(xml.Attribute(L"//fdt:SemanticInformation", L"semanticId"), L"pv");
    EXPECT_EQ(xml.Attribute(L"//c:ReadCommand", L"commandNumber"), L"1");
    EXPECT_EQ(xml.Attribute(L"//c:ReadCommand//fdt:ChannelReference", L"idref"), L"pv");
    // The operation in the section selects one kind of command element, so a channel with "read"
    // must not carry a write command as well.
    EXPECT_EQ(xml.Count(L"//c:WriteCommand"), 0);
}

TEST_F(ChannelData, FieldsReadFromTheChannelSection)
{
    // The protected cases show that "On" and "yes" count as set, whereas "off", "2" and an empty
    // value do not. For the byte length, 0x2000 is 8192, and 8192 * 8 = 65536 does not fit into 16
    // bits and becomes 0. Numbers may be hexadecimal, so 0x10 gives command 16. "Read" with a
    // capital is not the operation "read", hence no ReadCommand element is found and the attribute
    // is "(missing)".
    struct Case {
        const char* what;
        std::string section;
        const wchar_t* xpath;
        const wchar_t* attribute;
        const wchar_t* expected;
    } cases[] = {
        {"label defaults to the name", "[c]\nname = pv_label\noperation = read\n", L"//c:FDTChannel", L"fdt:tag",
         L"pv_label"},
        {"protected 'on'", "[c]\nname = n\nprotected = On\n", L"//c:FDTChannel", L"protectedByChannelAssignment", L"1"},
        {"protected 'yes'", "[c]\nname = n\nprotected = yes\n", L"//c:FDTChannel", L"protectedByChannelAssignment",
         L"1"},
        {"protected 'off'", "[c]\nname = n\nprotected = off\n", L"//c:FDTChannel", L"protectedByChannelAssignment",
         L"0"},
        {"protected '2'", "[c]\nname = n\nprotected = 2\n", L"//c:FDTChannel", L"protectedByChannelAssignment", L"0"},
        {"protected empty", "[c]\nname = n\nprotected =\n", L"//c:FDTChannel", L"protectedByChannelAssignment", L"0"},
        {"byte length wraps at 16 bits", "[c]\nname = n\nbitLength = 0x2000\n", L"//c:FDTChannel", L"byteLength", L"0"},
        {"defaults", "[c]\nname = n\n", L"//c:FDTChannel", L"fdt:signalType", L"input"},
        {"operation compares with case", "[c]\nname = n\noperation = Read\ncommandNumber = 5\n", L"//c:ReadCommand",
         L"commandNumber", L"(missing)"},
        {"write without references", "[c]\nname = n\noperation = write\ncommandNumber = 0x10\n", L"//c:WriteCommand",
         L"commandNumber", L"16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UseSection(c.section);
        const Xml xml(Get(L"c"));
        ASSERT_TRUE(xml.Loaded());
        EXPECT_EQ(xml.Attribute(c.xpath, c.attribute), c.expected);
    }
}

TEST_F(ChannelData, RepeatedReferencesAreAllPassed)
{
    // The response key appears twice in one section and both values must arrive as references; a
    // lookup that keeps one value per key would lose one of them.
    UseSection("[c]\nname = n\noperation = write\nrequest = a\nresponse = b\nresponse = c\n");
    const Xml xml(Get(L"c"));
    EXPECT_EQ(xml.Count(L"//c:WriteCommand/c:Request/fdt:ChannelReference"), 1);
    EXPECT_EQ(xml.Count(L"//c:WriteCommand/c:Reply/fdt:ChannelReference"), 2);
}

TEST_F(ChannelData, FdtOneTwoFrameGetsTheOldTemplateAndNoSemanticInformationFromTheDtm)
{
    // The older template is made from the current one by changing its first "FDT_HART", 8
    // characters long, to a marker. If that text were not in the template, find would give npos
    // and replace would throw.
    std::ifstream in(installation.DataPath("ChannelParameter.xml"), std::ios::binary);
    std::stringstream template12;
    template12 << in.rdbuf();
    std::string text = template12.str();
    text.replace(text.find("FDT_HART"), 8, "OLD_ONE");
    installation.WriteFile("ChannelParameter1_2.xml", text);
    // Release 0 selects the file written above. The marker in applicationDomain then proves which
    // template was read, and the empty semanticId that the DTM did not fill in the channel name as
    // it does for release 1.
    Dtm()._FrameFdtVersion.release = 0;
    const Xml xml(Get(L"pv"));
    EXPECT_EQ(xml.Attribute(L"//fdt:SemanticInformation", L"applicationDomain"), L"OLD_ONE");
    EXPECT_EQ(xml.Attribute(L"//fdt:SemanticInformation", L"semanticId"), L"");
}

TEST_F(ChannelData, UnsupportedProtocolGetsTheBasicDocument)
{
    // Asking for a document under a protocol the DTM does not support still succeeds, with a basic
    // document; setting one under the same protocol is refused in
    // RefusedChannelDocumentsLeaveTheTextAsItWas.
    const Xml xml(Get(L"pv", L"00000000-0000-0000-0000-000000000000"));
    ASSERT_TRUE(xml.Loaded());
    // Matching by local-name() finds the element whatever namespace it is in, since the basic
    // document has a schema other than the HART one behind the c prefix.
    EXPECT_EQ(xml.Attribute(L"//*[local-name()='FDTBasicChannel']", L"fdt:tag"), L"pv_label");
    EXPECT_EQ(xml.Attribute(L"//*[local-name()='FDTBasicChannel']", L"fdt:id"), L"pv");
    EXPECT_EQ(xml.Attribute(L"//fdt:VersionInformation", L"name"), L"Wren V01 Wireless DTM 5B1F01h");
}

// Here the failure is in the HRESULT, and no document comes with it.
TEST_F(ChannelData, UnknownChannelIsRefused) { EXPECT_EQ(Get(L"nope", kHartProtocol, E_INVALIDARG), L""); }

TEST_F(ChannelData, ProtectionSetByTheFrameShowsInTheNextDocument)
{
    Dtm()._FrameFdtVersion.release = 1;
    std::wstring document = Get(L"pv");
    // The search text is 32 characters long: 28 for the attribute name and 4 for the equals sign,
    // the quotes and the digit. Everything else stays as the DTM produced it, so the protection is
    // the only difference the frame hands back.
    document.replace(document.find(L"protectedByChannelAssignment=\"0\""), 32, L"protectedByChannelAssignment=\"1\"");
    EXPECT_EQ(Set(L"pv", document), VARIANT_TRUE);
    // The document's "1" is stored as "true" in the text, and the next document is built from that
    // text.
    EXPECT_EQ(Value(Dtm()._ChannelConfiguration, L"pv", L"protected"), L"true");
    EXPECT_EQ(Xml(Get(L"pv")).Attribute(L"//c:FDTChannel", L"protectedByChannelAssignment"), L"1");
    EXPECT_EQ(Value(Dtm()._ChannelConfiguration, L"pv", L"name"), L"pv") << "the rest of the text stays";
}

TEST_F(ChannelData, RefusedChannelDocumentsLeaveTheTextAsItWas)
{
    Dtm()._FrameFdtVersion.release = 1;
    const std::string before = Dtm()._ChannelConfiguration;
    // The document is a valid one from the DTM itself, so the first refusal below can only come
    // from the protocol.
    const std::wstring document = Get(L"sv");
    EXPECT_EQ(Set(L"sv", document, L"00000000-0000-0000-0000-000000000000"), VARIANT_FALSE) << "unsupported protocol";
    EXPECT_EQ(Set(L"sv", L"<not xml"), VARIANT_FALSE);
    EXPECT_EQ(Dtm()._ChannelConfiguration, before);
}

TEST_F(ChannelData, ChannelDocumentWithoutChannelElementIsRefused)
{
    const std::string before = Dtm()._ChannelConfiguration;
    // Well-formed XML that has a FDTChannelType but no FDTChannel element. It therefore gets past
    // the parser and has to be refused for its content.
    const std::wstring document =
        L"<FDT xmlns='x-schema:FDTHARTChannelParameterSchema.xml' "
        L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTChannelType/></FDT>";
    EXPECT_EQ(Set(L"sv", document), VARIANT_FALSE);
    EXPECT_EQ(Dtm()._ChannelConfiguration, before);
    // The sv channel starts out protected, so taking the absent attribute for "not protected"
    // would have changed the text.
    EXPECT_EQ(Value(before, L"sv", L"protected"), L"true");
}

// --- Persistence ----------------------------------------------------------------------------

class Persistence : public HartDtmTest {
protected:
    // Gives every persisted field a value that a new DTM does not have, so that ExpectRestored
    // cannot pass on defaults. The two must be changed together.
    void Fill()
    {
        Dtm()._BusAddress = 7;
        Dtm()._DeviceTag = L"TT-101";
        Dtm()._Address1 = 1;
        Dtm()._Address2 = 2;
        // Above 127, so a value that went through a signed byte on the way would not come back as
        // 250.
        Dtm()._Address3 = 250;
        auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(Dtm()._OffLineDataStore.get());
        ASSERT_NE(offline, nullptr);
        std::wstring data = L"<configuration><dataSection>";
        // Makes the data set large. ExpectRestored looks for "value 4999", the last item, which
        // would be lost if the text were cut anywhere.
        for (int k = 0; k < 5000; ++k) {
            data += L"<dataItem name=\"item" + std::to_wstring(k) + L"\">value " + std::to_wstring(k) + L"</dataItem>";
        }
        ASSERT_EQ(offline->LoadXML(data + L"</dataSection></configuration>"), VARIANT_TRUE);
        Dtm().CreateChannels("[Modules]\noutput = relay\n", false);
        // Sets the text that ExpectRestored compares byte for byte, whatever CreateChannels left
        // there. It differs from the default configuration, which also has a sensor module.
        Dtm()._ChannelConfiguration = "[Modules]\noutput = relay\n";
    }
    // Saves the current DTM to a stream and loads the stream into a new DTM, the current one.
    void SaveAndLoadIntoNewDtm()
    {
        CComPtr<IStream> stream;
        ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        ASSERT_OK(As<IPersistStreamInit>()->Save(stream, TRUE));
        // The saved bytes are copied into a second stream, so neither the first DTM nor the
        // position at which Save left its stream plays a part in the load.
        std::vector<BYTE> bytes;
        ASSERT_OK(GetStreamBytes(stream, &bytes));
        // Created without InitNew, because a persistable object is initialised either by InitNew
        // or by Load, not by both.
        Create(false);
        CComPtr<IStream> saved;
        ASSERT_OK(CreateStreamOnBytes(bytes, &saved));
        ASSERT_OK(As<IPersistStreamInit>()->Load(saved));
    }
    // A property bag of a saved state with these values; without ChannelData when none is given.
    static CComPtr<IPropertyBag> SavedBag(const CComVariant& deviceTag, const CComVariant& offLineData,
                                          const std::optional<CComVariant>& channelData)
    {
        // The fixed values differ from those of a new DTM (bus address 9, Address3 6), so a test
        // can tell whether a failed load let some of them through.
        CComPtr<CComObject<MemoryPropertyBag>> bag = MemoryPropertyBag::Create();
        std::vector<std::pair<const wchar_t*, CComVariant>> pairs = {
            {L"DtmDataStage", CComVariant(L"default")},
            {L"DtmStorageState", CComVariant(L"persistent")},
            {L"LanguageCode", CComVariant(static_cast<LONG>(1033))},
            {L"BusAddress", CComVariant(short{9})},
            {L"DeviceTag", deviceTag},
            {L"Address1", CComVariant(BYTE{4})},
            {L"Address2", CComVariant(BYTE{5})},
            {L"Address3", CComVariant(BYTE{6})},
            {L"OffLineData", offLineData},
        };
        // No value means that the name is not in the bag at all, which is a different case from an
        // empty value stored under it.
        if (channelData) pairs.emplace_back(L"ChannelData", *channelData);
        for (auto& [name, value] : pairs) EXPECT_OK(bag->Write(name, &value));
        return bag;
    }
    void ExpectRestored()
    {
        EXPECT_EQ(Dtm()._BusAddress, 7);
        EXPECT_EQ(Dtm()._DeviceTag, L"TT-101");
        EXPECT_EQ(Dtm()._Address1, 1);
        EXPECT_EQ(Dtm()._Address2, 2);
        EXPECT_EQ(Dtm()._Address3, 250);
        auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(Dtm()._OffLineDataStore.get());
        ASSERT_NE(offline, nullptr);
        EXPECT_NE(offline->GetXML().find(L"value 4999"), std::wstring::npos);
        EXPECT_EQ(Dtm()._ChannelConfiguration, "[Modules]\noutput = relay\n");
        EXPECT_EQ(ChannelNames(), std::vector<std::wstring>{L"relay1"}) << "not the default configuration";
    }
};

TEST_F(Persistence, PropertyBagRoundTrip)
{
    Create();
    Fill();
    CComPtr<IPropertyBag> bag;
    ASSERT_OK(CreateMemoryPropertyBag(&bag));
    // The two flags ask for the dirty state to be cleared and for all properties to be written,
    // not only those that differ from their defaults.
    ASSERT_OK(As<IPersistPropertyBag>()->Save(bag, TRUE, TRUE));
    Create(false);
    ASSERT_OK(As<IPersistPropertyBag>()->Load(bag, nullptr));
    ExpectRestored();
}

TEST_F(Persistence, StreamRoundTrip)
{
    Create();
    Fill();
    SaveAndLoadIntoNewDtm();
    ExpectRestored();
}

// The thread's error object after a failed load: what was wrong.
std::wstring LoadFailure()
{
    // GetErrorInfo hands over the thread's error object and clears it, so the reason of a failed
    // load can be fetched once; another call gives "(none)".
    CComPtr<IErrorInfo> info;
    CComBSTR description;
    if (GetErrorInfo(0, &info) != S_OK || !info || FAILED(info->GetDescription(&description))) return L"(none)";
    return description.str();
}

// A DTM without an offline data set saves an empty text in its place; the pairs after it are read
// where they are.
TEST_F(Persistence, StreamWithoutOfflineDataSourceStaysAligned)
{
    Create();
    Fill();
    Dtm()._OffLineDataStore.reset();
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    ASSERT_OK(As<IPersistStreamInit>()->Save(stream, TRUE));
    const LARGE_INTEGER start{};
    // Save leaves the position behind the last pair it wrote. Without going back to the start the
    // reader would find nothing to read.
    ASSERT_OK(stream->Seek(start, STREAM_SEEK_SET, nullptr));
    DtmLib::PersistManager reader(stream);
    ASSERT_OK(Dtm().ReadFromStream(reader));
    EXPECT_EQ(Dtm()._ChannelConfiguration, "[Modules]\noutput = relay\n");
    EXPECT_EQ(ChannelNames(), std::vector<std::wstring>{L"relay1"});
}

// An empty offline data set loaded as success and left the template's defaults in place of the
// user's data (a later save wrote them to disk); a channel configuration of one 5 MB line took
// 161 MB.
TEST_F(Persistence, AnEmptyOfflineDataSetOrAChannelLineBeyondTheBoundFailsTheLoadWithItsReason)
{
    // A small but acceptable data set, used where another value is the one at fault. Each case
    // below spoils exactly one value, so the reason can be traced to it.
    const CComVariant dataSet(L"<configuration><dataSection/></configuration>");
    const std::wstring longLine = L"[Modules]\noutput = " + std::wstring(5'000'000, L'r');
    const CComVariant tag(L"LOADED");
    const CComVariant modules(L"[Modules]\n");
    const std::wstring longTag(HartLib::kMaxDeviceTagLength + 1, L't');
    // The empty text is a string of no length, while CComVariant() has no type at all, and both
    // must fail. The channel line has 5000009 characters: 9 for "output = " and 5000000 for the
    // value. The tag is one longer than the bound of 1024.
    const struct {
        const char* what;
        CComVariant deviceTag;
        CComVariant offLineData;
        CComVariant channelData;
        const wchar_t* reason;
    } cases[] = {
        {"an empty text", tag, CComVariant(L""), modules,
         L"the value OffLineData is empty: it holds no offline data set"},
        {"the text's type word flipped to empty", tag, CComVariant(), modules, L"the value OffLineData holds"},
        {"a channel line of 5 MB", tag, dataSet, CComVariant(longLine.c_str()),
         L"the value ChannelData is no channel configuration: line 2 is 5000009 bytes long"},
        {"a tag longer than a tag may be", CComVariant(longTag.c_str()), dataSet, modules,
         L"the value DeviceTag is 1025 characters long, more than the 1024"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CComPtr<IPropertyBag> bag = SavedBag(c.deviceTag, c.offLineData, c.channelData);
        Create(false);
        auto* offline = dynamic_cast<DtmLib::OffLineDataSource*>(Dtm()._OffLineDataStore.get());
        ASSERT_NE(offline, nullptr);
        // Taken from the fresh DTM before the load. The same offline pointer is read again
        // afterwards, so a failed load has to leave the existing store object in place as well as
        // its content.
        const std::wstring before = offline->GetXML();
        EXPECT_EQ(As<IPersistPropertyBag>()->Load(bag, nullptr), STG_E_READFAULT);
        EXPECT_NE(LoadFailure().find(c.reason), std::wstring::npos) << wren::utf8::FromWide(LoadFailure());
        EXPECT_EQ(Dtm()._DeviceTag, L"") << "the instance is as it was";
        EXPECT_EQ(offline->GetXML(), before);
    }
}

TEST_F(Persistence, PropertyBagWithoutChannelDataFailsTheLoadBeforeTheChannels)
{
    const CComPtr<IPropertyBag> bag =
        SavedBag(CComVariant(L"LOADED"), CComVariant(L"<configuration><dataSection/></configuration>"), std::nullopt);
    Create(false);
    // All values but ChannelData are present and valid: bus address 9, tag "LOADED", Address3 6.
    // None of them may have reached the instance when the load fails on the absent one.
    EXPECT_TRUE(FAILED(As<IPersistPropertyBag>()->Load(bag, nullptr)));
    // The instance is as it was before the load, not half loaded.
    EXPECT_EQ(Dtm()._BusAddress, 0);
    EXPECT_EQ(Dtm()._DeviceTag, L"");
    EXPECT_EQ(Dtm()._Address3, 0);
    EXPECT_TRUE(ChannelNames().empty());
}

// --- Application data -----------------------------------------------------------------------

TEST_F(HartDtmTest, HartApplicationDataIsReadAndSet)
{
    Create(false);
    CComQIPtr<IGenericDtm> dtm = As<IGenericDtm>();
    VARIANT_BOOL handled = VARIANT_FALSE;
    // The value comes as text and is converted: "12" is stored as the number 12.
    EXPECT_OK(dtm->SetApplicationData(CComBSTR(L"ADDRESS_2"), CComVariant(L"12"), &handled));
    EXPECT_EQ(handled, VARIANT_TRUE);
    EXPECT_EQ(Dtm()._Address2, 12);
    // Reset because the call before set it to VARIANT_TRUE; otherwise the check after the failing
    // call would say nothing about that call.
    handled = VARIANT_FALSE;
    EXPECT_TRUE(FAILED(dtm->SetApplicationData(CComBSTR(L"ADDRESS_2"), CComVariant(L"abc"), &handled)));
    EXPECT_EQ(handled, VARIANT_FALSE);
    EXPECT_EQ(Dtm()._Address2, 12);
    // The conversion works the other way for the tag: the number 42 is stored as the text "42",
    // and it is read back as a string below.
    EXPECT_OK(dtm->SetApplicationData(CComBSTR(L"DEVICE_TAG"), CComVariant(static_cast<LONG>(42)), &handled));
    EXPECT_EQ(Dtm()._DeviceTag, L"42");
    // Two of the three calls above were accepted, yet a single save request is counted.
    EXPECT_EQ(Dtm().saveRequests, 1);

    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"ADDRESS_2"), &value, &found));
    EXPECT_EQ(found, VARIANT_TRUE);
    EXPECT_EQ(value.vt, VT_UI1);
    EXPECT_EQ(value.bVal, 12);
    // A known value is put in first to show that a name which is not handled leaves the caller's
    // variant alone. Such a call succeeds, and only found tells that nothing was delivered.
    value = L"untouched";
    found = VARIANT_FALSE;
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"DTM_CHANNEL_MODULE_DATA"), &value, &found));
    EXPECT_EQ(found, VARIANT_FALSE);
    EXPECT_EQ(std::wstring(value.bstrVal), L"untouched");
    EXPECT_OK(dtm->GetApplicationData(CComBSTR(L"DEVICE_TAG"), &value, &found));
    EXPECT_EQ(std::wstring(value.bstrVal), L"42");
}

}  // namespace
