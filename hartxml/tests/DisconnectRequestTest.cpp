/*
 * Checks both sides of a disconnect: the request that carries a communication reference and the
 * response that gives it back. The objects are made from the template or from short documents,
 * some of which lack the element or attribute that the setter or getter needs. In the request a
 * missing element is logged and counts as success, whereas a missing attribute fails without a log
 * entry.
 */
#include "HartXmlTestSupport.h"
#include "hartxml/DisconnectRequest.h"
#include "hartxml/DisconnectResponse.h"

namespace {

using namespace wren::test;

class DisconnectTest : public HartXmlTest {};

TEST_F(DisconnectTest, RequestCarriesTheCommunicationReference)
{
    auto request = Make<_DisconnectRequest, HartXml::DisconnectRequest>(logger, Template("DisconnectRequest.xml"));
    ASSERT_TRUE(request);
    EXPECT_OK(request->put_CommunicationReference(CComBSTR(L"ref-9")));
    EXPECT_EQ(Checked(Built(request)).Text(L"/x:FDT/x:DisconnectRequest/@communicationReference"), L"ref-9");
}

TEST_F(DisconnectTest, WithoutItsElementIsLoggedWithoutItsAttributeFails)
{
    auto noElement = Make<_DisconnectRequest, HartXml::DisconnectRequest>(
        logger, L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'/>");
    // The reference is dropped although the call succeeds, so a caller learns of it from the log
    // alone.
    EXPECT_OK(noElement->put_CommunicationReference(CComBSTR(L"r")));
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The trailing space belongs to the expected source name.
    EXPECT_EQ(errors[0].source, L"DisconnectRequest ");
    EXPECT_EQ(errors[0].text, L"CommunicationReference xmlNode null");

    auto noAttribute = Make<_DisconnectRequest, HartXml::DisconnectRequest>(
        logger, L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DisconnectRequest/></FDT>");
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, noAttribute->put_CommunicationReference(CComBSTR(L"r")));
    // Both objects share one logger, so the count staying at 1 shows that the second failure added
    // no entry.
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(DisconnectTest, ResponseGivesTheReferenceBack)
{
    auto response = Make<_DisconnectResponse, HartXml::DisconnectResponse>(
        logger,
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'>"
        L"<DisconnectResponse communicationReference='ref-9'/></FDT>");
    CComBSTR reference;
    EXPECT_OK(response->get_CommunicationReference(&reference));
    EXPECT_EQ(reference.str(), L"ref-9");

    auto other = Make<_DisconnectResponse, HartXml::DisconnectResponse>(
        logger, L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DisconnectResponse/></FDT>");
    CComBSTR none;
    // The response returns a failure for a missing attribute and leaves the string null.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, other->get_CommunicationReference(&none));
    EXPECT_EQ(none.m_str, nullptr);
}

}  // namespace
