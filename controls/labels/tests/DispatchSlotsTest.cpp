// The dispatch ids of the data labels' and picture buttons' default interfaces: each member takes
// the id of its slot (properties 0x6803xxxx, methods 0x6003xxxx), so that a caller compiled against
// the interface and one binding by name reach the same member.

#include "controls/labels/tests/LabelsTestSupport.h"

namespace wren::test {
namespace {

// A member name as a caller binding by name would ask for it, and the id that must come back.
struct Slot {
    const wchar_t* name;
    DISPID dispid;
};

struct ControlSlots {
    const wchar_t* progId;
    std::vector<Slot> slots;
};

// The members before the standard properties, shared by both labels except for the launch
// label's default text (slot 6), which moves the members after it on by one.
std::vector<Slot> DataLabelSlots(int shift)
{
    // The low word counts slots over properties and methods together, so Init, a method, has slot
    // 3 between the properties at 2 and 4. Slots 0 to 5 are the same in both labels; from Source
    // on, shift is added. Source is 0x68030006 with shift 0 and 0x68030007 with shift 1, where the
    // default text has taken slot 6. The list is a selection, so gaps in the numbers are expected.
    return {{L"IDtmControl_DtmContainer", 0x68030000},
            {L"IDtmControl_GenericDtm", 0x68030001},
            {L"IDtmControl_DataMode", 0x68030002},
            {L"IDTMControl_Init", 0x60030003},
            {L"IDTMDataControl_PreviousValue", 0x68030004},
            {L"IDtmControl_Name", 0x68030005},
            {L"IDTMDataControl_Source", 0x68030006 + shift},
            {L"IDTMDataControl_CanWrite", 0x6003000A + shift},
            {L"IDtmControl_Enable", 0x6803000D + shift},
            {L"IDTMDataControl_Name", 0x68030011 + shift},
            {L"IDTMDataControl_SetUserValue", 0x60030016 + shift},
            {L"Alignment", 0x68030017 + shift},
            {L"Font", 0x68030024 + shift},
            {L"ToolTipText", 0x68030039 + shift},
            {L"WordWrap", 0x6803003D + shift},
            {L"IDTMEnumeration_EnumDataDef", 0x6803003E + shift}};
}

std::vector<ControlSlots> Table()
{
    std::vector<ControlSlots> table;
    table.push_back({L"DTMControlsWrenR1.DTMDataLabel", DataLabelSlots(0)});
    table.back().slots.push_back({L"IDTMEnumeration_HasEnumData", 0x6803003F});
    table.push_back({L"DTMControlsWrenR1.DTMDataLaunchLabel", DataLabelSlots(1)});
    // HasEnumData can't go into the shared list, because shift alone doesn't place it. In the data
    // label it directly follows EnumDataDef, 0x3E and then 0x3F. Here EnumDataDef is at 0x3F, and
    // the function id and launch type take 0x40 and 0x41, so it lands on 0x42.
    table.back().slots.insert(table.back().slots.end(), {{L"IDtmControl_DefaultText", 0x68030006},
                                                         {L"IDTMControl_FunctionID", 0x68030040},
                                                         {L"IDtmControl_LaunchType", 0x68030041},
                                                         {L"IDTMEnumeration_HasEnumData", 0x68030042}});
    table.push_back({L"DTMControlsWrenR1.DTMDataPictureButton",
                     {{L"IDtmControl_DtmContainer", 0x68030000},
                      {L"IDTMControl_Init", 0x60030003},
                      {L"IDtmControl_Name", 0x68030004},
                      {L"IDtmControl_OpenPopup", 0x68030005},
                      {L"IDTMDataControl_PreviousValue", 0x68030006},
                      {L"IDTMDataControl_Source", 0x68030007},
                      {L"IDTMDataControl_Value", 0x68030014},
                      {L"IDTMDataControl_SetUserValue", 0x60030017},
                      {L"IDTMEnumeration_EnumDataDef", 0x68030018},
                      {L"IDTMEnumeration_HasEnumData", 0x68030019},
                      {L"IDTMControl_FunctionID", 0x6803001A},
                      {L"IDtmControl_LaunchType", 0x6803001B}}});
    // Two names, of module and function, stand in slots 5 and 6 where the other picture button has
    // only OpenPopup in slot 5. PreviousValue therefore moves from 6 to 7 and HasEnumData from
    // 0x19 to 0x1A.
    table.push_back({L"DTMControlsWrenR1.DTMDataPictureFnButton",
                     {{L"IDtmControl_Name", 0x68030004},
                      {L"IDTMControl_ModuleName", 0x68030005},
                      {L"IDTMControl_FunctionName", 0x68030006},
                      {L"IDTMDataControl_PreviousValue", 0x68030007},
                      {L"IDTMDataControl_Hot", 0x68030011},
                      {L"IDTMEnumeration_HasEnumData", 0x6803001A}}});
    return table;
}

class DispatchSlotsTest : public ControlHost {};

TEST_F(DispatchSlotsTest, EveryMemberTakesTheIdOfItsSlot)
{
    for (const ControlSlots& control : Table()) {
        Host(control.progId);
        CComPtr<IDispatch> dispatch;
        // The loop variable hides the fixture's member of the same name, hence this->.
        ASSERT_OK(this->control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
        for (const Slot& slot : control.slots) {
            SCOPED_TRACE(testing::Message() << control.progId << " " << slot.name);
            // Reset for each name, so a failed lookup can't pass with the id of the slot before.
            DISPID dispid = DISPID_UNKNOWN;
            LPOLESTR name = const_cast<LPOLESTR>(slot.name);
            // An EXPECT and not an ASSERT, so one run reports every slot that is off. The cast
            // above is needed because GetIDsOfNames takes non-const strings.
            EXPECT_OK(dispatch->GetIDsOfNames(IID_NULL, &name, 1, 0, &dispid));
            EXPECT_EQ(dispid, slot.dispid);
        }
    }
}

}  // namespace
}  // namespace wren::test
