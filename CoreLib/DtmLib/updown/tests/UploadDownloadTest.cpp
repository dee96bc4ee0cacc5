// Upload and download against the scripted device: the items chosen, the progress the frame
// sees, the finished events, the data-set state and lock, cancel, and the refusals.
#include "TransferTestSupport.h"

#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/updown/HandlerThread.h"
#include "DtmLib/updown/UploadDownloadBase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cwchar>
#include <iterator>

using namespace DtmLib;
using namespace wren::test;

namespace {

using Texts = std::vector<std::wstring>;

class UploadDownload : public TransferFixture {
protected:
    std::wstring OfflineValue(const wchar_t* name)
    {
        ItemValueResult result;
        (void)dataSet->ReadItem(Item(name), result);
        CComVariant text;
        if (FAILED(text.ChangeType(VT_BSTR, &result.GetValueRef()))) return L"(none)";
        return text.bstrVal;
    }
    bool DataSetLocked() { return Dtm().GetDataSetHandler()->GetLockState() != kDataSetNotLocked; }
};

// --- Upload -------------------------------------------------------------------------------------

TEST_F(UploadDownload, AnUploadReadsItsListWithProgressAndFinishes)
{
    GoOnline();
    AnswerAll();
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    EXPECT_TRUE(Dtm().IsUpDownloadRunning());
    AwaitHandlers();

    // "units" depends on a condition without a function; "no_definition" has no label.
    EXPECT_EQ(Progress(), (Texts{L"Uploading Tag|0|true", L"Uploading Descriptor|25|true", L"Uploading Damping|50|true",
                                 L"Uploading |75|true", L"Done|100|false"}));
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|true"});
    EXPECT_TRUE(Args(L"IDtmEvents::OnErrorMessage").empty());
    EXPECT_FALSE(Dtm().IsUpDownloadRunning());
    EXPECT_EQ(Dtm().DataState(), L"allDataLoaded");
    EXPECT_EQ(Dtm().StorageState(), L"transient");
    EXPECT_EQ(OfflineValue(L"tag"), L"TT-202");
    EXPECT_EQ(OfflineValue(L"descriptor"), L"furnace");
    EXPECT_FALSE(DataSetLocked());
    EXPECT_EQ(frame->Recorder().Count(L"IFdtContainer::LockDataSet"), 2u) << "the upload, its offline write";
    const auto dialog = frame->Recorder().Last(L"IFdtDialog::UserDialog");
    ASSERT_TRUE(dialog.has_value()) << "the user is asked to save the project";
    EXPECT_NE(dialog->args.at(1).find(L"Please save the FDT project"), std::wstring::npos);
}

TEST_F(UploadDownload, AFailedReadFailsTheUploadAndKeepsTheOtherValues)
{
    GoOnline();
    AnswerAll();
    device->SetAnswer(L"descriptor", CComVariant(), kStatusFailure);
    Dtm().SetDataState(L"default");
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    AwaitHandlers();

    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"), Texts{L"wren-1|Read failed for Descriptor"});
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|false"});
    EXPECT_EQ(Dtm().DataState(), L"validModified");
    EXPECT_EQ(OfflineValue(L"tag"), L"TT-202");
    EXPECT_EQ(OfflineValue(L"descriptor"), L"boiler") << "the failed item keeps its offline value";
    EXPECT_FALSE(DataSetLocked());
}

// A failed upload asked the user to save "the information that was uploaded from the device", as
// if it had succeeded: its message now says that it failed, what was not read and what became of
// the values read.
struct FailedUploadCase {
    const char* what;
    void (*fault)(ScriptedSource& device);
    const wchar_t* text;
};

class FailedUpload : public UploadDownload, public testing::WithParamInterface<FailedUploadCase> {};

TEST_P(FailedUpload, TellsTheUserWhatWasNotRead)
{
    GoOnline();
    AnswerAll();
    GetParam().fault(*device);
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    AwaitHandlers();
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|false"});
    const auto dialog = frame->Recorder().Last(L"IFdtDialog::UserDialog");
    ASSERT_TRUE(dialog.has_value());
    const std::wstring& message = dialog->args.at(1);
    EXPECT_NE(message.find(GetParam().text), std::wstring::npos) << message;
    EXPECT_NE(message.find(L"Upload Failed"), std::wstring::npos) << message;
    EXPECT_EQ(message.find(L"uploaded from the device"), std::wstring::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailedUpload,
    testing::Values(
        FailedUploadCase{
            "one item refused",
            [](ScriptedSource& device) { device.SetAnswer(L"descriptor", CComVariant(), kStatusFailure); },
            L"The upload failed: 1 of 4 values were not read from the device (Descriptor). The 3 values that were "
            L"read are in the offline data set: please save the FDT project if you would like to keep them."},
        FailedUploadCase{"every read failed", [](ScriptedSource& device) { device.requestStatus = 0x80000000u; },
                         L"The upload failed: 4 of 4 values were not read from the device (Tag, Descriptor, Damping, "
                         L"no_definition). No value was read."},
        // Three reads in a row that find the device busy end the reading: the item not tried is
        // named as well.
        FailedUploadCase{"device busy",
                         [](ScriptedSource& device) { device.requestStatus = kStatusDeviceBusy.GetCode(); },
                         L"The upload failed: 4 of 4 values were not read from the device (Tag, Descriptor, Damping, "
                         L"no_definition). No value was read."}),
    [](const testing::TestParamInfo<FailedUploadCase>& info) {
        std::string name = info.param.what;
        for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A read whose own status failed while its item result looked good was neither stored nor
// reported, and the upload could end with success.
TEST_F(UploadDownload, AReadThatFailedWithAGoodItemResultIsNamedAndFailsTheUpload)
{
    GoOnline();
    AnswerAll();
    device->requestStatus = 0x80000000u;
    Dtm().SetDataState(L"default");
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    AwaitHandlers();

    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1|Read failed for Tag\nRead failed for Descriptor\nRead failed for Damping\n"
                    L"Read failed for no_definition"});
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|false"});
    EXPECT_EQ(OfflineValue(L"tag"), L"TT-101") << "nothing read is stored";
}

// A read the device carried out with a warning gave no value on this road and failed the upload,
// while a plain read gave the value.
TEST_F(UploadDownload, AReadWithAWarningKeepsItsValueAndIsNamedInTheMessage)
{
    GoOnline();
    AnswerAll();
    device->SetAnswer(L"descriptor", CComVariant(L"kiln"), StatusCode(0x04000008u));
    device->requestStatus = 0x04000008u;
    Dtm().SetDataState(L"default");
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    AwaitHandlers();

    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|true"});
    EXPECT_EQ(OfflineValue(L"descriptor"), L"kiln");
    EXPECT_EQ(OfflineValue(L"tag"), L"TT-202");
    const Texts messages = Args(L"IDtmEvents::OnErrorMessage");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages.front().find(L"Read with a warning for Descriptor"), std::wstring::npos);
    EXPECT_EQ(messages.front().find(L"Read failed"), std::wstring::npos);
}

TEST_F(UploadDownload, ACancelledUploadClosesProgressUnlocksAndFinishesFalse)
{
    GoOnline();
    AnswerAll();
    Dtm().SetDataState(L"default");
    device->Hold();  // the first item's read waits on the device
    EXPECT_EQ(Upload(), VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return device->holding.load(); }));
    EXPECT_EQ(Cancel(), VARIANT_TRUE);
    EXPECT_EQ(Cancel(), VARIANT_FALSE) << "nothing left to cancel";
    EXPECT_FALSE(Dtm().IsUpDownloadRunning());
    device->Release();
    AwaitHandlers();

    EXPECT_EQ(Progress().back(), L"Done|100|false");
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|false"});
    EXPECT_FALSE(DataSetLocked());
    EXPECT_EQ(Dtm().DataState(), L"default") << "a cancelled upload changes no state";
    EXPECT_EQ(frame->Recorder().Count(L"IFdtDialog::UserDialog"), 0u);
    EXPECT_EQ(OfflineValue(L"tag"), L"TT-202") << "what was read before the cancel is kept";
    EXPECT_EQ(OfflineValue(L"descriptor"), L"boiler");
}

TEST_F(UploadDownload, AnUploadWithoutAConnectionFinishesAtOnce)
{
    GoOnline();
    // The device stops answering connects: the next connect never completes.
    frame->Channel()->SetConnectReply(TransactionReply::TimeOut());
    Dtm()._ConnectionStatus = kConnectionNotConnected;
    Dtm().waitClockStepMs = 1000;
    EXPECT_EQ(Upload(), VARIANT_TRUE) << "answered through the finished event";
    EXPECT_EQ(Args(L"IDtmEvents::OnUploadFinished"), Texts{L"up-1|false"});
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1|Communication state is not set, data exchange impossible!!!"});
    EXPECT_EQ(Download(), VARIANT_TRUE);
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|false"});
    EXPECT_EQ(Dtm().RunningHandlers(), 0);
    Dtm().waitClockStepMs = 0;
}

// --- Download -----------------------------------------------------------------------------------

TEST_F(UploadDownload, ADownloadWritesItsListWithProgressAndFinishes)
{
    GoOnline();
    EXPECT_EQ(Download(), VARIANT_TRUE);
    // The offline values are in the cache from the start.
    EXPECT_EQ(CComVariant(Dtm()._DataSource->GetCachedValue(L"tag")), CComVariant(L"TT-101"));
    AwaitHandlers();

    EXPECT_EQ(Progress(), (Texts{L"Downloading..|0|true", L"Downloading..|16|true", L"Downloading..|33|true",
                                 L"Downloading..|50|true", L"Downloading..|60|true", L"Downloading..|73|true",
                                 L"Downloading..|86|true", L"Downloading..|99|true", L"Downloading..|100|true",
                                 L"Done|100|false"}));
    EXPECT_EQ(device->writes.load(), 1) << "one write of every value";
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|true"});
    EXPECT_EQ(Dtm().DataState(), L"allDataLoaded");
    EXPECT_FALSE(Dtm().IsUpDownloadRunning());
    EXPECT_FALSE(DataSetLocked());
}

// A write that fails, for an item or for the connection.
class FailedWrite : public UploadDownload, public testing::WithParamInterface<std::uint32_t> {};

TEST_P(FailedWrite, IsReportedAsAFailedDownload)
{
    GoOnline();
    Dtm().SetDataState(L"validModified");
    device->requestStatus = GetParam();
    EXPECT_EQ(Download(), VARIANT_TRUE);
    AwaitHandlers();
    // Without a text of its own, a failed item is told by its status (this DTM describes none).
    wchar_t code[16] = {};
    std::swprintf(code, std::size(code), L"0x%08X", GetParam());
    const std::wstring why = std::wstring(L": status ") + code + L"\n";
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"), Texts{L"wren-1|Write Item Failed for : TAG_LABEL (tag)" + why +
                                                         L"Write Item Failed for : Damping (damping)" + why +
                                                         L"Write Item Failed for : Descriptor (descriptor)" + why});
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|false"});
    EXPECT_EQ(Dtm().DataState(), L"validModified") << "all data loaded only after a download that succeeded";
    EXPECT_EQ(Progress().back(), L"Done|100|false");
}

INSTANTIATE_TEST_SUITE_P(ItemRefusedOrConnectionLost, FailedWrite, testing::Values(0x80000000u, 0x80000027u));

// An item whose offline value could not be read was logged only: not written, not reported, and
// the download could end with success.
TEST_F(UploadDownload, AnItemWhoseOfflineValueCannotBeReadIsNamedAndFailsTheDownload)
{
    GoOnlineWith(
        L"<configuration><dataSection>"
        L"<dataItem name=\"tag\" isValueModified=\"false\">TT-101</dataItem>"
        L"<dataItem name=\"damping\" isValueModified=\"false\">2</dataItem>"
        L"</dataSection></configuration>");
    Dtm().SetDataState(L"validModified");
    EXPECT_EQ(Download(), VARIANT_TRUE);
    AwaitHandlers();
    EXPECT_EQ(device->writes.load(), 1) << "the values that could be read are written";
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1|Write Item Failed for : Descriptor (descriptor): its offline value cannot be read\n"});
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|false"});
    EXPECT_EQ(Dtm().DataState(), L"validModified");
}

TEST_F(UploadDownload, ACancelledDownloadWritesNothingAndFinishesFalse)
{
    GoOnline();
    Dtm().SetDataState(L"validModified");
    // The cancel arrives before the handler has read its first offline value.
    EXPECT_EQ(Download(), VARIANT_TRUE);
    EXPECT_EQ(Cancel(), VARIANT_TRUE);
    AwaitHandlers();
    EXPECT_EQ(device->writes.load(), 0);
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|false"});
    EXPECT_EQ(Progress().back(), L"Done|100|false");
    EXPECT_EQ(Dtm().DataState(), L"validModified");
    EXPECT_FALSE(Dtm().IsUpDownloadRunning());
}

// An offline value that the item's validators refuse was found only by the device, part-way
// through the download. It is refused before anything is written, named with its reason.
TEST_F(UploadDownload, ADownloadOfAValueItsValidatorRefusesWritesNothing)
{
    GoOnlineWith(
        L"<configuration><dataSection>"
        L"<dataItem name=\"tag\" isValueModified=\"false\">TT-101</dataItem>"
        L"<dataItem name=\"damping\" isValueModified=\"false\">-1</dataItem>"
        L"</dataSection></configuration>");
    Dtm().SetDataState(L"validModified");
    EXPECT_EQ(Download(), VARIANT_TRUE);
    AwaitHandlers();
    EXPECT_EQ(device->writes.load(), 0);
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1|Nothing was downloaded: the offline data set holds values that the device items do not "
                    L"take:\nDamping (damping) '-1': damping must not be negative"});
    EXPECT_EQ(Args(L"IDtmEvents::OnDownloadFinished"), Texts{L"down-1|false"});
    EXPECT_EQ(Dtm().DataState(), L"validModified");
    EXPECT_FALSE(Dtm().IsUpDownloadRunning());
    EXPECT_FALSE(DataSetLocked());
}

// --- Refusals -------------------------------------------------------------------------------------

// A user whose level may not change the device (the comparison ignores case).
class LimitedUser : public UploadDownload, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(LimitedUser, MayUploadButNotDownload)
{
    GoOnline(GetParam());
    EXPECT_EQ(Download(), VARIANT_FALSE);
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1| Dtm User Level is " + std::wstring(GetParam()) + L" data exchange impossible!!!"})
        << "the level given is named";
    EXPECT_EQ(Dtm().RunningHandlers(), 0);
    AnswerAll();
    EXPECT_EQ(Upload(), VARIANT_TRUE) << "an upload makes no user check";
    AwaitHandlers();
}

INSTANTIATE_TEST_SUITE_P(ObserverAndOperator, LimitedUser, testing::Values(L"observer", L"OPERATOR"));

TEST_F(UploadDownload, TransfersAreRefusedOffline)
{
    Configure();
    EXPECT_EQ(Upload(), VARIANT_FALSE);
    EXPECT_EQ(Download(), VARIANT_FALSE);
    EXPECT_EQ(Cancel(), VARIANT_FALSE);
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              (Texts{L"wren-1| Dtm is not in Online state data exchange impossible!!!",
                     L"wren-1| Dtm is not in Online state data exchange impossible!!!"}));
    EXPECT_EQ(Dtm().RunningHandlers(), 0);
}

TEST_F(UploadDownload, AnUploadTheFrameDoesNotLetLockIsNotStarted)
{
    GoOnline();
    frame->SetLockDataSetAnswer(VARIANT_FALSE);
    EXPECT_EQ(Upload(), VARIANT_FALSE);
    EXPECT_EQ(Args(L"IDtmEvents::OnErrorMessage"),
              Texts{L"wren-1|Unable to lock dataset, data exchange impossible!!!"});
    EXPECT_EQ(Dtm().RunningHandlers(), 0);
}

}  // namespace
