// The device DTM class on its own: what it names, and transaction responses that reach the
// transaction manager while the DTM is online.
#include "device/WrenRev1DeviceDtm.h"

#include "testsupport/LogCapture.h"

#include "DtmLib/worker/TransactionManager.h"

#include "platform/fdt/FdtCategories.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace DtmLib;

namespace {

class OpenWrenDtm : public CWrenRev1DeviceDtm {
public:
    using CWrenRev1DeviceDtm::ExtendInformationDocument;
    using CWrenRev1DeviceDtm::GetFeatureItems;
    const std::wstring& DisplayName() const { return _DtmDisplayName; }
    std::wstring ProtocolId() const { return static_cast<const wchar_t*>(_ProtocolId); }
    // A manager of the test's own, not started, in the place of the one Environment starts.
    void UseManager(TransactionManager* manager) { _TransactionManager = manager; }
};

bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

TEST(CWrenRev1DeviceDtm, NamesTheDeviceAndTheHartProtocol)
{
    OpenWrenDtm dtm;
    EXPECT_EQ(dtm.DisplayName(), L"Wren V01 Wireless DTM 5B1F01h");
    EXPECT_EQ(dtm.ProtocolId(), L"036D1498-387B-11D4-86E1-00E0987270B9");
    ItemCollection items;
    EXPECT_EQ(dtm.GetFeatureItems(items), 0);
    EXPECT_EQ(items.size(), 0u);
    EXPECT_EQ(dtm.ExtendInformationDocument(nullptr), 0);
}

TEST(CWrenRev1DeviceDtm, TransactionResponsesReachTheTransactionManagerOnlyWhileOnline)
{
    OpenWrenDtm dtm;
    TransactionManager manager;
    dtm.UseManager(&manager);
    CComBSTR invokeId(L"not-pending"), response(L"<response/>");
    const std::string reached = "TransactionManager::OnTransactionResponse Response not match with Request";

    dtm.SetDtmState(DtmState::EnvironmentSet);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_OK(dtm.OnTransactionResponse(invokeId, response)) << "dropped";
        EXPECT_EQ(
            capture.Messages(),
            std::vector<std::string>{"CDeviceDtmBase::OnTransactionResponse state machine failed, current state = 2"});
    }
    dtm.SetDtmState(DtmState::CommunicationSet);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_HR(S_FALSE, dtm.OnTransactionResponse(invokeId, response)) << "not the pending transaction";
        EXPECT_TRUE(Contains(capture.Messages(), reached));
    }
    dtm.UseManager(nullptr);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_HR(S_FALSE, dtm.OnTransactionResponse(invokeId, response));
        EXPECT_EQ(capture.Messages(),
                  std::vector<std::string>{"CWrenRev1DeviceDtm::HandleTransactionResponse TransactionManager  null"});
    }
}

TEST(CWrenRev1DeviceDtm, ChannelsAreNotOfferedWithoutTheHartLayer)
{
    OpenWrenDtm dtm;
    dtm.SetDtmState(DtmState::Configured);
    IFdtChannelCollection* channels = reinterpret_cast<IFdtChannelCollection*>(&dtm);
    EXPECT_HR(E_NOTIMPL, dtm.GetChannels(&channels));
    EXPECT_EQ(channels, nullptr);
}

}  // namespace
