// What the seven display controls do with the IDtmControl members, control by control: whether
// they keep the business object and container handed to them, what Enable False leaves readable,
// and Visible.

#include "controls/labels/tests/LabelsTestSupport.h"

namespace wren::test {
namespace {

struct FrameRow {
    const wchar_t* progId;
    bool keepsReferences;       // GenericDtm and DtmContainer kept (else dropped, read back null)
    bool enableReadsBackFalse;  // Enable get after Enable False (the data labels stay enabled)
};

const FrameRow kFrameRows[] = {
    {L"DTMControlsWrenR1.DtmStaticLabel", false, true},        {L"DTMControlsWrenR1.DTMDataLabel", false, false},
    {L"DTMControlsWrenR1.DTMDataLaunchLabel", true, false},    {L"DTMControlsWrenR1.DTMLaunchButton", true, true},
    {L"DTMControlsWrenR1.DTMFunctionButton", true, true},      {L"DTMControlsWrenR1.DTMDataPictureButton", true, true},
    {L"DTMControlsWrenR1.DTMDataPictureFnButton", true, true},
};

class ControlFrameTest : public ControlHost {};

TEST_F(ControlFrameTest, EachControlKeepsOrDropsItsReferencesAndKeepsEnableAndVisible)
{
    for (const FrameRow& row : kFrameRows) {
        SCOPED_TRACE(testing::Message() << row.progId);
        Host(row.progId);
        Init();
        CComPtr<FakeGenericDtm> other = FakeGenericDtm::Create();
        ASSERT_OK(Frame()->put_GenericDtm(other));
        ASSERT_OK(Frame()->put_DtmContainer(container));
        CComPtr<IGenericDtm> dtmBack;
        CComPtr<IDtmContainerControl> containerBack;
        ASSERT_OK(Frame()->get_GenericDtm(&dtmBack));
        ASSERT_OK(Frame()->get_DtmContainer(&containerBack));
        EXPECT_EQ(dtmBack.p, row.keepsReferences ? static_cast<IGenericDtm*>(other.p) : nullptr);
        EXPECT_EQ(containerBack.p, row.keepsReferences ? static_cast<IDtmContainerControl*>(container.p) : nullptr);

        VARIANT_BOOL flag = VARIANT_TRUE;
        ASSERT_OK(Frame()->put_Enable(VARIANT_FALSE));
        ASSERT_OK(Frame()->get_Enable(&flag));
        EXPECT_EQ(flag, row.enableReadsBackFalse ? VARIANT_FALSE : VARIANT_TRUE);
        ASSERT_OK(Frame()->put_Visible(VARIANT_FALSE));
        ASSERT_OK(Frame()->get_Visible(&flag));
        EXPECT_EQ(flag, VARIANT_FALSE);
        LONG dataMode = -1;
        ASSERT_OK(Frame()->get_DataMode(&dataMode));
        EXPECT_EQ(dataMode, 2);  // a new control belongs to both kinds of work
    }
}

}  // namespace
}  // namespace wren::test
