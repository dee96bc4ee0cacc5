// The device DTM class on its own: what it names, the values it keeps for the update-rate
// methods, the data source it creates when communication is set, and transaction responses that
// reach the transaction manager while the DTM is online.
#include "device/WrenRev1DeviceDtm.h"
#include "device/model/WrenRev1DataSource.h"

#include "testsupport/LogCapture.h"

#include "DtmLib/worker/TransactionManager.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/fdt/FdtCategories.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace DtmLib;

namespace {

// Members the device class does not expose are made public here, so the tests can call them
// without going through a host application. The accessors only read or overwrite fields; no device
// behaviour is overridden.
class OpenWrenDtm : public CWrenRev1DeviceDtm {
public:
    using CWrenRev1DeviceDtm::ExtendInformationDocument;
    using CWrenRev1DeviceDtm::GetFeatureItems;
    const std::wstring& DisplayName() const { return _DtmDisplayName; }
    std::wstring ProtocolId() const { return static_cast<const wchar_t*>(_ProtocolId); }
    // A manager of the test's own, not started, in the place of the one Environment starts.
    void UseManager(TransactionManager* manager) { _TransactionManager = manager; }
    using CWrenRev1DeviceDtm::CreateTransactionManager;
    using CWrenRev1DeviceDtm::OnCommunicationSet;
    // The pointer is borrowed. The DTM keeps ownership through _DataSource, so it must not be
    // deleted or used after the DTM is gone.
    DtmLib::DataSource* OnlineSource() const { return _DataSource.get(); }
    // Call this before OnCommunicationSet, which hands the values on when it creates the data
    // source; later changes do not reach a source that already exists.
    void SetTimeouts(DWORD transaction, unsigned short delayedWait, unsigned short delayedTries)
    {
        _TransactionTimeOut = transaction;
        _DelayedResponseWaitTime = delayedWait;
        _MaxDelayedResponseTries = delayedTries;
    }
};

// The application data under the key: the value as text ("-" when not found).
std::string Kept(CWrenRev1DeviceDtm& dtm, const wchar_t* key)
{
    CComVariant value;
    VARIANT_BOOL found = VARIANT_FALSE;
    // A key without a value is no failure: the call still has to succeed and reports the absence
    // through found alone.
    EXPECT_OK(dtm.HandleGetApplicationData(CComBSTR(key), &value, &found));
    if (found != VARIANT_TRUE) return "-";
    // Converting to text lets one comparison serve integers and strings alike: a stored VT_INT
    // 160000 reads back as "160000".
    EXPECT_OK(value.ChangeType(VT_BSTR));
    return wren::utf8::FromWide(wren::BstrToWString(value.bstrVal));
}

// Matches a whole message, not a part of one, and ignores whatever else was logged.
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
    // The document passed is null, so this holds only while the method returns 0 without needing
    // one.
    EXPECT_EQ(dtm.ExtendInformationDocument(nullptr), 0);
}

TEST(CWrenRev1DeviceDtm, NewInstanceCarriesTheIdentificationTextAsItsTag)
{
    OpenWrenDtm dtm;
    EXPECT_EQ(Kept(dtm, L"DEVICE_TAG"), "Wren V01 Wireless DTM 5B1F01h");
}

TEST(CWrenRev1DeviceDtm, KeepsTheUpdateRateMethodsValuesPerInstance)
{
    // The second instance is never written to, so a value held in shared or static storage would
    // show up in its "-" check.
    OpenWrenDtm dtm, other;
    for (const wchar_t* key : {L"update_period_local_time", L"update_period_local", L"update_rate_method_local"}) {
        EXPECT_EQ(Kept(dtm, key), "-") << "nothing before the first write";
        VARIANT_BOOL handled = VARIANT_FALSE;
        EXPECT_OK(dtm.HandleSetApplicationData(CComBSTR(key), CComVariant(160000, VT_INT), &handled));
        EXPECT_EQ(handled, VARIANT_TRUE) << wren::utf8::FromWide(key);
        EXPECT_EQ(Kept(dtm, key), "160000");
        EXPECT_EQ(Kept(other, key), "-") << "another instance keeps its own";
        // The first write was an integer and this one is a string, so the replacement must also
        // change the type of the kept value.
        EXPECT_OK(dtm.HandleSetApplicationData(CComBSTR(key), CComVariant(L"7"), &handled));
        EXPECT_EQ(Kept(dtm, key), "7") << "a later value replaces it";
    }
    // Other keys stay the HART layer's: nothing is kept under a key it does not serve.
    VARIANT_BOOL handled = VARIANT_FALSE;
    // This key is the beginning of two served keys, so a prefix match instead of a full comparison
    // would be caught. Refusing it is reported by handled staying false, not by an error code.
    EXPECT_OK(dtm.HandleSetApplicationData(CComBSTR(L"update_period"), CComVariant(1), &handled));
    EXPECT_EQ(handled, VARIANT_FALSE);
    EXPECT_EQ(Kept(dtm, L"update_period"), "-");
}

TEST(CWrenRev1DeviceDtm, SettingCommunicationTwiceCreatesOneDataSourceWithTheConfiguredTimeOuts)
{
    OpenWrenDtm dtm;
    HartLib::HartTransactionManager manager;
    dtm.UseManager(&manager);
    dtm.SetTimeouts(4321, 700, 7);
    dtm.OnCommunicationSet();
    // The cast gives null both when no source exists and when it is of another class, so the
    // assertion below covers both before the pointer is used.
    auto* source = dynamic_cast<CWrenRev1DataSource*>(dtm.OnlineSource());
    ASSERT_NE(source, nullptr) << "the device data source";
    EXPECT_EQ(source->GetDelayedResponseWaitTime(), 700);
    EXPECT_EQ(source->GetDelayedResponseTries(), 7);
    EXPECT_EQ(source->GetTransactionManager(), &manager);
    // The transaction time-out goes to the manager, whereas the two delayed-response values go to
    // the data source.
    EXPECT_EQ(manager.GetTransactionTimeout(), 4321u);
    EXPECT_NE(source->GetCommandClass(L"UpdateRatLocalReadCommand"), nullptr) << "initialised";

    dtm.SetTimeouts(9999, 1, 1);
    dtm.OnCommunicationSet();
    EXPECT_EQ(dtm.OnlineSource(), source) << "created once";
    // Still 700 although the field now holds 1: the second call neither replaces the source nor
    // configures it again.
    EXPECT_EQ(source->GetDelayedResponseWaitTime(), 700);
    // The manager is declared after the DTM and so is destroyed first; without this reset the DTM
    // would hold a dangling pointer during its own destruction.
    dtm.UseManager(nullptr);
}

TEST(CWrenRev1DeviceDtm, RunsTheHartTransactionManager)
{
    OpenWrenDtm dtm;
    // The caller owns the manager returned, hence the unique_ptr.
    std::unique_ptr<TransactionManager> manager(dtm.CreateTransactionManager());
    EXPECT_NE(dynamic_cast<HartLib::HartTransactionManager*>(manager.get()), nullptr) << "with the HART retry rules";
}

TEST(CWrenRev1DeviceDtm, TransactionResponsesReachTheTransactionManagerOnlyWhileOnline)
{
    OpenWrenDtm dtm;
    TransactionManager manager;
    dtm.UseManager(&manager);
    // No request with this id was ever sent, so the manager's complaint about a missing match is
    // the evidence that the response got through to it.
    CComBSTR invokeId(L"not-pending"), response(L"<response/>");
    const std::string reached = "TransactionManager::OnTransactionResponse Response not match with Request";

    dtm.SetDtmState(DtmState::EnvironmentSet);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_OK(dtm.OnTransactionResponse(invokeId, response)) << "dropped";
        // The complete list is compared, so any further error, such as the manager's own, would
        // fail the test and show that the response was not dropped.
        EXPECT_EQ(
            capture.Messages(),
            std::vector<std::string>{"CDeviceDtmBase::OnTransactionResponse state machine failed, current state = 2"});
    }
    dtm.SetDtmState(DtmState::CommunicationSet);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_OK(dtm.OnTransactionResponse(invokeId, response));
        EXPECT_TRUE(Contains(capture.Messages(), reached));
    }
    dtm.UseManager(nullptr);
    {
        wren::test::LogCapture capture(log4cxx::Level::getError());
        EXPECT_OK(dtm.OnTransactionResponse(invokeId, response));
        // Online but without a manager, the call still succeeds and logs the id and the response
        // text as separate messages. The parentheses around the vector keep the commas in its
        // braces from splitting the macro's arguments.
        EXPECT_EQ(capture.Messages(),
                  (std::vector<std::string>{"CHartDeviceDtmBase::HandleTransactionResponse TransactionManager  null",
                                            "not-pending", "<response/>"}));
    }
}

}  // namespace
