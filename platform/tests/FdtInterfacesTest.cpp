/*
 * Pins the identity and shape of the COM interfaces the platform declares. Two tables pair
 * interfaces with the registry text of their identifiers; one helper compares them row by row, and
 * a further test pools both tables to show that no identifier occurs twice. Class, library and
 * category identifiers are compared in the same textual form. Static assertions look at the
 * interface types while compiling, so a breach there stops the build before a test can run. Last,
 * a small object that implements both diagnosis interfaces is called through each of them to show
 * that their Compare methods stay apart.
 */
#include "platform/com/ComObject.h"
#include "platform/fdt/FdtCategories.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ActiveXHost.h"
#include "platform/gendtm/ChannelComponents.h"
#include "platform/gendtm/ChartInterfaces.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/ControlInterfaces.h"
#include "platform/gendtm/DtmClasses.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"
#include "testsupport/HResultChecks.h"

#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A row of the tables. The name serves only the failure message; the pointer may be kept because
// what __uuidof refers to lives as long as the program.
struct IidCase {
    const char* name;
    const IID* iid;
    const wchar_t* expected;  // registry form
};

// Builds a whole row from the type, so name and identifier can't drift apart. The narrow text
// between two wide literals joins them as one wide literal: for IDtm the row is "IDtm", the
// address of its identifier, and L"{036D1481-387B-11D4-86E1-00E0987270B9}".
#define WREN_IID_CASE(I, text)          \
    {                                   \
#I, &__uuidof(I), L"{" text "}" \
    }

// The identifiers of the FDT interfaces, as the FDT frame and other DTMs know them.
const IidCase kFdtIids[] = {
    WREN_IID_CASE(IDtm, "036D1481-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmInformation, "036D147F-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmDocumentation, "036D147C-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmActiveXInformation, "036D1480-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmParameter, "036D147D-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IFdtCommunicationEvents, "036D1485-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmOnlineDiagnosis, "036D1477-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IFdtEvents, "036D1478-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmChannel, "036D1489-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmDiagnosis, "036D1476-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmOnlineParameter, "036D1483-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtm2, "51E1F44B-D6A1-423D-B11F-AD38EDE78047"),
    WREN_IID_CASE(IDtmInformation2, "C2934CC6-B72D-4611-890F-1C6531D1F8EB"),
    WREN_IID_CASE(IDtmSingleInstanceDataAccess, "84F9A19A-7E38-40B5-A311-60B14F30C258"),
    WREN_IID_CASE(IFdtCommunicationEvents2, "7A0AEF6A-A9E7-4673-8F45-01B8AC28F55D"),
    WREN_IID_CASE(IDtmSingleDeviceDataAccess, "D67240E4-664B-44B0-B692-A1D1ED3FB8F8"),
    WREN_IID_CASE(IDtmActiveXControl, "036D1486-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IFdtContainer, "036D1487-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmEvents, "F15BA42E-BBF1-42ED-8009-7F664A002CFB"),
    WREN_IID_CASE(IFdtActiveX, "5959F485-2C51-4A55-80A7-DD3C45D8BAF2"),
    WREN_IID_CASE(IFdtCommunication, "039ECFC4-9CA8-44E6-944D-B37F288A34D8"),
    WREN_IID_CASE(IFdtChannel, "036D1488-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IFdtChannelCollection, "E4F31A10-45BF-11D4-BBB3-0060080993FF"),
    WREN_IID_CASE(IFdtAuditTrailEvents, "036D1479-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IFdtTopology, "036D147A-387B-11D4-86E1-00E0987270B9"),
    WREN_IID_CASE(IDtmSingleDeviceDataAccessEvents, "2357691C-E69A-4E0A-A8AA-EB7F1D080CEF"),
};

// The identifiers of the GenericDtm type library and of the outside components.
const IidCase kGenericDtmIids[] = {
    WREN_IID_CASE(IGenericDtm, "24808C8A-7C12-4B34-BD35-49E51166386A"),
    WREN_IID_CASE(IGenericDtm1, "7F3439DA-B838-4468-A0A3-602FB0443195"),
    WREN_IID_CASE(IGenericDtm2, "BE89F5B0-B175-4D40-9373-613E49397FA2"),
    WREN_IID_CASE(IGenericAuditTrail, "3E5EBF44-556D-4824-BF16-0E3204612B56"),
    WREN_IID_CASE(ITypeInfoProvider, "84ABECE4-B38E-420C-B97A-3806BA07FD1E"),
    WREN_IID_CASE(IDtmDataExchange, "F1457ABC-76DB-49A1-BBED-D75B1F08A752"),
    WREN_IID_CASE(IGenericDtmExternal, "183C853F-4427-48E2-B47B-9FC8883091D8"),
    WREN_IID_CASE(IXmlObject, "C67379C8-EF37-40F9-8563-26333C6E2C3D"),
    WREN_IID_CASE(IXmlParser, "13ACA9AE-5931-47DD-809F-0BD1DA89CEEE"),
    WREN_IID_CASE(IXmlBuilder, "4650277F-E42B-4466-8139-F55D908B93F5"),
    WREN_IID_CASE(IGenericDtmDocument, "3E26BD9F-8D90-4E1A-88A3-7220457CC249"),
    WREN_IID_CASE(IDtmContainerControl, "08D9202C-2433-469D-95A9-329F02F9C621"),
    WREN_IID_CASE(IDtmContainerControl1, "89DB8C9C-3AC0-4F57-906B-6654465BA43F"),
    WREN_IID_CASE(IDtmControl, "B346922B-82CF-4DE1-87F4-C641B5D7965E"),
    WREN_IID_CASE(IDTMDataControl, "D82402A0-F558-483F-AFBC-8BE377E68346"),
    WREN_IID_CASE(IDTMEnumeration, "7C4DAB8F-98EB-4BF2-B6D4-27D5A4E2FA91"),
    WREN_IID_CASE(IDTMEnumeration1, "CD166156-C02F-4F82-9ED1-B703A28A86EE"),
    WREN_IID_CASE(IDTMControlFormatter, "54E133B8-C703-43B4-96A4-FC560EAB8E5A"),
    WREN_IID_CASE(IDtmDataControlCaption, "3DC1ABB1-AB3F-4F7B-B44E-29FC874314B8"),
    WREN_IID_CASE(IDTMStatusControl, "923D947B-3A45-4AE3-BEE5-57D48D4F858B"),
    WREN_IID_CASE(IDtmNavigation, "140A5D97-9673-4203-BE3D-83212E027046"),
    WREN_IID_CASE(IDtmDataSubscriptionControl, "4A509F9D-20F7-4535-8D9D-D78607803013"),
    WREN_IID_CASE(IDtmDataSubscriptionControlRange, "569C900A-BADC-4035-8D38-80C4D49F8B3A"),
    WREN_IID_CASE(IDtmTrendControl, "1D6B6149-35A0-4DAF-A605-6451F9BE4BF4"),
    WREN_IID_CASE(IDtmWaveFormControl, "E2C8925B-889B-4818-A7F3-A4B2AD658C00"),
    WREN_IID_CASE(IDtmBarChartControl, "0AB5F50F-4455-4DDC-B313-3D5E9460BCAE"),
    WREN_IID_CASE(IActiveXHost, "65B0A2D0-A450-4189-B476-517B3234D6C5"),
    WREN_IID_CASE(IChannelDictionary, "CC4EAB21-7E2D-4B90-939D-369B62160006"),
    WREN_IID_CASE(IGenericFdtDtmChannel, "0DD8313B-5F1D-4D01-8851-F6FA31B51D41"),
    WREN_IID_CASE(IDtmBO, "6DF33D90-B315-4775-94C6-0AA78EA3C114"),
    WREN_IID_CASE(IDtmGuiContainer, "B7A8DBF5-DF6F-418F-8DD2-2CE95D27FB67"),
    WREN_IID_CASE(IDtmMethod, "787CFA30-1C70-448A-AA47-177594A2F470"),
    WREN_IID_CASE(INavigationContainer, "7328F36D-7171-4FC2-90F8-58B43ED20D6D"),
};

#undef WREN_IID_CASE

// Walks the half-open range from begin up to but not including end, so the two tables of different
// length share one loop.
void ExpectIids(const IidCase* begin, const IidCase* end)
{
    for (const IidCase* c = begin; c != end; ++c) {
        // GuidToString returns a string object, so this compares characters and not addresses.
        // Letter case counts: the tables hold upper-case digits. EXPECT rather than ASSERT lets
        // the loop go on and report each wrong row in one run.
        EXPECT_EQ(GuidToString(*c->iid), c->expected) << c->name;
    }
}

TEST(FdtInterfaces, IidsAreTheFdtValues) { ExpectIids(std::begin(kFdtIids), std::end(kFdtIids)); }

TEST(GenericDtmInterfaces, IidsAreTheTypeLibraryValues)
{
    ExpectIids(std::begin(kGenericDtmIids), std::end(kGenericDtmIids));
}

TEST(FdtInterfaces, EveryInterfaceHasItsOwnIid)
{
    // A copied identifier would let QueryInterface hand out the wrong interface.
    std::set<std::wstring> seen;
    // Both tables go into one list, so an FDT identifier reused by a GenericDtm interface is found
    // as well as a repeat within one table.
    std::vector<const IidCase*> all;
    for (const IidCase& c : kFdtIids) all.push_back(&c);
    for (const IidCase& c : kGenericDtmIids) all.push_back(&c);
    // These four have no row in the tables and are added by hand. IUnknown and IDispatch belong
    // here because an interface that carried one of their identifiers would be confused with its
    // own base.
    const IID ours[] = {IID_IFdtDialog, IID_IFdtActiveX2, IID_IUnknown, IID_IDispatch};
    for (const IidCase* c : all) {
        // The second member of insert's result is false when the text was already in the set. The
        // name reported is therefore the later of two equal rows: were IDtm2 given IDtm's value,
        // IDtm would pass and IDtm2 would fail.
        EXPECT_TRUE(seen.insert(GuidToString(*c->iid)).second) << c->name;
    }
    for (const IID& iid : ours) {
        EXPECT_TRUE(seen.insert(GuidToString(iid)).second) << GuidToString(iid).c_str();
    }
}

TEST(DtmClasses, ClassIdsAndHartIdentifiers)
{
    EXPECT_EQ(GuidToString(CLSID_DtmBO), L"{4FEB710B-DFB4-40C9-B285-4EBDE59FB998}");
    EXPECT_EQ(GuidToString(CLSID_DtmGuiContainer), L"{8AB95B8A-1F4B-48F3-B19B-0B5926CCA850}");
    EXPECT_EQ(GuidToString(CLSID_DtmMethod), L"{F2C74FCB-F81C-465F-BCDA-763D680DA473}");
    EXPECT_EQ(GuidToString(CLSID_NavigationContainer), L"{3B99770B-89F2-46AB-A7B6-82D730FB3003}");
    EXPECT_EQ(GuidToString(LIBID_GenericDtm), L"{1434E8AA-FA71-430A-B995-E90689AB361D}");
    // The category identifiers share all but the first group with many FDT interface identifiers
    // (036D1490 here, 036D1481 for IDtm), so a slip of one digit still looks plausible; hence the
    // full text is compared.
    EXPECT_EQ(GuidToString(CATID_FdtDtm), L"{036D1490-387B-11D4-86E1-00E0987270B9}");
    EXPECT_EQ(GuidToString(CATID_FdtDtmDevice), L"{036D1491-387B-11D4-86E1-00E0987270B9}");
    EXPECT_EQ(GuidToString(CATID_FdtFieldbusHart), L"{036D1498-387B-11D4-86E1-00E0987270B9}");
    // The protocol identifier is the category's GUID text without braces.
    EXPECT_EQ(GuidToString(CATID_FdtFieldbusHart, false), std::wstring(kFdtHartProtocolId));
}

// Interfaces are released, never deleted, and are all dual.
template <class... I>
constexpr bool AllDualAndNotDeletable()
{
    // Folds three conditions over the whole pack with &&, so one unfit interface makes the result
    // false. An interface with an accessible destructor fails the last condition, because delete
    // on its pointer would then compile and bypass the reference count.
    return ((std::is_base_of_v<IDispatch, I> && std::is_abstract_v<I> && !std::is_destructible_v<I>)&&...);
}
static_assert(
    AllDualAndNotDeletable<IDtm, IDtm2, IDtmInformation, IDtmInformation2, IDtmDocumentation, IDtmActiveXInformation,
                           IDtmParameter, IDtmOnlineParameter, IDtmDiagnosis, IDtmOnlineDiagnosis, IDtmChannel,
                           IFdtEvents, IDtmSingleDeviceDataAccess, IDtmSingleInstanceDataAccess, IDtmActiveXControl,
                           IFdtContainer, IDtmEvents, IFdtDialog, IFdtActiveX, IFdtActiveX2, IFdtAuditTrailEvents,
                           IFdtTopology, IDtmSingleDeviceDataAccessEvents, IFdtCommunication, IFdtCommunicationEvents,
                           IFdtCommunicationEvents2, IFdtChannelCollection>());
static_assert(AllDualAndNotDeletable<
              IGenericDtm, IGenericDtm1, IGenericDtm2, IGenericAuditTrail, ITypeInfoProvider, IDtmDataExchange,
              IGenericDtmExternal, IXmlObject, IXmlParser, IXmlBuilder, IGenericDtmDocument, IDtmContainerControl,
              IDtmContainerControl1, IDtmControl, IDTMDataControl, IDTMEnumeration, IDTMEnumeration1, IDtmNavigation,
              IDtmDataSubscriptionControl, IDtmDataSubscriptionControlRange, IDtmTrendControl, IDtmWaveFormControl,
              IDtmBarChartControl, IActiveXHost, IChannelDictionary, IGenericFdtDtmChannel>());

// The business object answers both diagnosis interfaces; their two Compare methods must stay
// two methods.
class TwoCompares : public CComObjectRootEx<CComSingleThreadModel>,
                    public IDispatchImpl<IDtmDiagnosis>,
                    public IDispatchImpl<IDtmOnlineDiagnosis> {
public:
    // Both bases derive from IDispatch, so a direct conversion to it would be ambiguous. The third
    // entry settles that by going through IDtmDiagnosis, and a query for IDispatch gets the same
    // pointer whichever interface it starts from.
    BEGIN_COM_MAP(TwoCompares)
        COM_INTERFACE_ENTRY(IDtmDiagnosis)
        COM_INTERFACE_ENTRY(IDtmOnlineDiagnosis)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmDiagnosis)
    END_COM_MAP()

    STDMETHOD(Verify)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The methods that return E_NOTIMPL are here only because they are pure in the interfaces;
    // without an override the class would stay abstract and could not be created.
    STDMETHOD(InitCompare)(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The two Compare methods differ in parameter type alone, and by that type the compiler
    // decides which interface's method each one overrides.
    STDMETHOD(Compare)(VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(ReleaseCompare)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(Compare)(BSTR* document) override
    {
        *document = SysAllocString(L"<compare/>");
        // S_FALSE is a success code but differs from the S_OK of the other Compare, so a call that
        // lands in the wrong method shows in the return value as well as in the output.
        return S_FALSE;
    }
    STDMETHOD(GetDeviceStatus)(BSTR*) override { return E_NOTIMPL; }

protected:
    // Being protected, it keeps outside code from deleting the object or putting one on the stack;
    // its life is left to the reference count.
    ~TwoCompares() = default;
};

TEST(FdtInterfaces, DiagnosisAndOnlineDiagnosisCompareAreDistinctMethods)
{
    CComPtr<IDtmDiagnosis> diagnosis = MakeComObject<TwoCompares>();
    ASSERT_TRUE(diagnosis);
    CComPtr<IDtmOnlineDiagnosis> online;
    // Asks the object through its COM map instead of casting, so the pointer is the one a real
    // client would get.
    ASSERT_OK(diagnosis.QueryInterface(&online));

    // Starts with the opposite of the expected answer, so a call that leaves it untouched fails
    // the check.
    VARIANT_BOOL same = VARIANT_FALSE;
    EXPECT_OK(diagnosis->Compare(&same));
    EXPECT_EQ(same, VARIANT_TRUE);
    BSTR document = nullptr;
    EXPECT_HR(S_FALSE, online->Compare(&document));
    EXPECT_STREQ(document, L"<compare/>");
    // The string was allocated by Compare and belongs to the caller.
    SysFreeString(document);

    CComPtr<IDispatch> dispatch;
    EXPECT_OK(diagnosis.QueryInterface(&dispatch));
    // The pointers stand for different interfaces and may differ in address. COM identity is
    // decided by the IUnknown that each yields, and that must be one and the same.
    EXPECT_TRUE(dispatch.IsEqualObject(online));
}

}  // namespace
