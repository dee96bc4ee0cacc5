#pragma once
// The access handlers, post-edit actions, value composer and abort method of the Wren DTM: the
// functions that the configuration names ("DTMWrenRev1.<function>") beside its conditions.
//
// - Access handlers run as screen post-processors after a read: the burst trigger level and the
//   maximum update period of a burst message become read only where its trigger mode makes them
//   meaningless (a control the user had edited is no longer hot first).
// - Post-edit actions warn the user after an edit of a unit or of the power mode.
// - Variable_mac_address composes the device's wireless MAC address text into the cache.
// - AbortActiveCalibratorDisabling switches the calibrator mode off when a method is cancelled;
//   while the device answers busy it writes again, a bounded number of times with a pause.
//
// No exception leaves a function: a failure is logged and the function returns. No state is kept
// between calls. Access handlers and post-edit actions: user-interface thread; the composer: any
// thread.

#include "platform/com/WinTypes.h"
#include "platform/gendtm/GenericDtm.h"

#include <cstdint>
#include <string>

namespace DtmLib {
class DtmMethodWizard;
class DtmUIBase;
class FeatureDefinition;
class IReadWrite;
class ItemValueResultCollection;
}  // namespace DtmLib

// The MAC address text of a device: "00-1B-1E-" and the two low bytes of the device type and the
// three low bytes of the device id, each as two upper-case hexadecimal digits, joined by "-".
std::wstring ComposeMacAddress(std::int32_t deviceType, std::int32_t deviceId);

// Writes of calibrator_mode := 0 that the abort method makes at most while the device answers
// busy, and the pause between two of them (platform clock, messages flowing).
inline constexpr int kCalibratorDisableWrites = 5;
inline constexpr unsigned kCalibratorBusyPauseMs = 200;

extern "C" {

// Access handlers (the results of the read, the page); the answer is always 0.
WREN_EXPORT int ReadWriteHandleForTriggerLevel(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page);
WREN_EXPORT int ReadWriteHandleForTriggerLevelBurst2(DtmLib::ItemValueResultCollection* results,
                                                     DtmLib::DtmUIBase* page);
WREN_EXPORT int ReadWriteHandleForTriggerLevelBurst3(DtmLib::ItemValueResultCollection* results,
                                                     DtmLib::DtmUIBase* page);
WREN_EXPORT int ReadWriteHandleForCompatMaxUpdatePer0(DtmLib::ItemValueResultCollection* results,
                                                      DtmLib::DtmUIBase* page);
WREN_EXPORT int ReadWriteHandleForCompatMaxUpdatePer1(DtmLib::ItemValueResultCollection* results,
                                                      DtmLib::DtmUIBase* page);
WREN_EXPORT int ReadWriteHandleForCompatMaxUpdatePer2(DtmLib::ItemValueResultCollection* results,
                                                      DtmLib::DtmUIBase* page);

// Post-edit actions (the business object, the page); the answer is always 0.
WREN_EXPORT int SendWarningPostEdit(IGenericDtm* genericDtm, DtmLib::DtmUIBase* page);
WREN_EXPORT int PowermodePostEditAction(IGenericDtm* genericDtm, DtmLib::DtmUIBase* page);

// Stores the MAC address text as "variable_mac_add" in the reader's cache; 1 when stored, 0
// without a reader. The feature argument is not used.
WREN_EXPORT int Variable_mac_address(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

// Abort method (the business object, the wizard): writes calibrator_mode := 0; always 1.
WREN_EXPORT int AbortActiveCalibratorDisabling(IGenericDtm* genericDtm, DtmLib::DtmMethodWizard* wizard);

}  // extern "C"
