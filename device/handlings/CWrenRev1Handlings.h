#pragma once
// The screen post-processors of the Wren DTM: small classes that adjust a page after each read,
// before its bound controls receive the read's values. A page creates one by the class name its
// screen's configuration lists (the GUI object's registry gives the class), sets the results and
// the page, calls Execute once and deletes it.
//
// Every Execute logs its failures and returns nothing; it starts with the common guards (no page,
// no results: logged, nothing changed). Values are taken in one of two ways, each class says
// which:
//   plain   - the value under the name, whatever its read status; a name not read is 0;
//   guarded - the value only when the name was read with neither the failure nor the warning
//             bit; else 0.
// Pictures bound to the pseudo items (imgSensorStatus2, DEVICE_STATUS...) receive a small code
// that the item's enumeration turns into an image. A picture shows a status only from what the
// device gave: when the read of an input it needs failed it shows kStatusNotRead (kStatusDeviceLost
// when the device was lost), when the read lacks such an input it keeps what it shows.
//
// User-interface thread only; no class keeps state between runs.

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/page/DtmPostProcessorBase.h"
#include "DtmLib/page/PostProcessorRegistry.h"

#include <string>
#include <vector>

// The code of a status picture whose inputs could not be read; every status picture's enumeration
// maps it to the "not read" image.
inline constexpr int kStatusNotRead = 255;
// The code of a status picture when the read found the device lost (the exchange timed out, the
// channel refused it or the DTM is no longer connected): the enumerations say that the device does
// not answer.
inline constexpr int kStatusDeviceLost = 254;

// Fills the GUI object's registry with the records of the set's classes (screen and navigation
// containers all 31, method container six).
void RegisterWrenRev1PostProcessors(DtmLib::DtmGui& gui, DtmLib::PostProcessorSet set);

// The record of the post-processor class of that name, or null.
CRuntimeClass* WrenRev1PostProcessorClass(const std::wstring& name);

#define WREN_POST_PROCESSOR(cls)                      \
    class cls : public DtmLib::DtmPostProcessorBase { \
        DECLARE_DYNCREATE(cls)                        \
                                                      \
    public:                                           \
        void Execute() override;                      \
    };

// Status pictures (codes 0 to 4, VT_UI1).
WREN_POST_PROCESSOR(SensorZeroStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorDrilledZeroStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorOneStatusImagePostProcessor)
WREN_POST_PROCESSOR(DeviceTemperatureSensorOneStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorDrilledOneStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorTwoStatusImagePostProcessor)
WREN_POST_PROCESSOR(OverviewSensorTwoStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorPageSensorTwoStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorDrilledTwoStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorThreeStatusImagePostProcessor)
WREN_POST_PROCESSOR(DeviceTemperatureSensorThreeStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorDrilledThreeStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorFourStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorPageSensorFourStatusImagePostProcessor)
WREN_POST_PROCESSOR(SensorDrilledFourStatusImagePostProcessor)
WREN_POST_PROCESSOR(LoAlarmImagePostProcessor)
WREN_POST_PROCESSOR(LoLoAlarmImagePostProcessor)

// Overview: device, communication and simulation status (VT_INT) and the update-rate display.
WREN_POST_PROCESSOR(OverviewPostProcessor)
// Calibration screens: the two-wire offset entry of a two-wire sensor below type 128.
WREN_POST_PROCESSOR(CalibrateSensorTypePostProcessor)
// Wireless: the rows of the burst messages enabled on the wireless link.
WREN_POST_PROCESSOR(WirelessPostProcessor)

// Burst message pages: the variable slots of the message's command (33: four, 9: eight).
WREN_POST_PROCESSOR(ShowMsgOneBurstVariablesPostProcessor)
WREN_POST_PROCESSOR(ShowMsgTwoBurstVariablesPostProcessor)
WREN_POST_PROCESSOR(ShowMsgThreeBurstVariablesPostProcessor)
WREN_POST_PROCESSOR(ShowMsgOneBurstVariablesBrodCastPostProcessor)
WREN_POST_PROCESSOR(ShowMsgTwoBurstVariablesBrodCastPostProcessor)
WREN_POST_PROCESSOR(ShowMsgThreeBurstVariablesBrodCastPostProcessor)

// The others: terminal temperature, fast update, trends, communication status, sensor.
WREN_POST_PROCESSOR(TerminalTemperaturePostProcessor)
WREN_POST_PROCESSOR(VariablesFastUpdatePostProcessor)
WREN_POST_PROCESSOR(TrendsPostProcessor)
WREN_POST_PROCESSOR(CommunicationStatusPostProcessor)
WREN_POST_PROCESSOR(ProcessSensorPostProcessor)

#undef WREN_POST_PROCESSOR
