#pragma once
// The unit pages of the sensor configuration method: the unit of the sensor's device variable
// (the page's process item), the question whether the other temperature variables take the same
// unit, and the units of the terminal (types from 129 other than 250) and of the other
// temperature. The no choice writes the device variable code 2 and then type and connection with
// the answer routing; the other temperature's page ends with the wizard's write of type and
// connection. After the yes choice the terminal and the other temperature's pages offer the unit
// chosen for the sensor (when their variable takes it), marked as changed. A refused unit write
// ends the method once the type and connection the method wrote are put back; so does a unit that
// could not be read (busy read again first): nothing is written for a unit the page did not read.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

inline constexpr int kUnitCombo = 1076;
inline constexpr int kSameUnitsYes = 1354;
inline constexpr int kSameUnitsNo = 1355;

// The combo box bound to the page's process item and the page message; Next clears the combo
// box's user-changed mark before the base writes what the user changed.
class UnitPage : public CWrenRev1DtmMethodPage {
public:
    BOOL OnInitDialog() override;
    void OnBtnOk() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

protected:
    // The text key that ends the method when the page's unit could not be read.
    virtual const wchar_t* UnitNotReadKey() const = 0;
    // True for the pages whose unit follows the sensor's when the user chose the same units for all.
    virtual bool FollowsSensorUnit() const { return false; }
    // Reads the unit again after a failed read, busy repeated; a unit still not read ends the
    // method (EndOnRefusal).
    void ReadUnitAgain();

    void BindUnit();
    // The unit of the combo box as an unsigned 16-bit code; false (logged with `what`) when it
    // cannot be fetched or converted.
    bool FetchUnit(unsigned& unit, const char* what);
    // A refused unit write ends the method: "AbortAMSensor1Config" puts back the type and
    // connection the method wrote, then ends on "AbortOnError" naming the refusal (the text of the
    // key and the device's answer).
    void EndOnRefusal(const wchar_t* refusedKey, DtmLib::StatusCode status);

private:
    // Once the page's unit is read: the unit chosen for the sensor in its place, as the user's
    // choice, when the user chose the same units for all and the page's variable takes it.
    void OfferSensorUnit();

    // While the read of ReadUnitAgain waits for its answer.
    bool _ReadingUnit = false;
};

// The method values of the units: the sensor's unit the device took, and the yes choice (1) of
// SelectTemperatureUnits.
inline constexpr wchar_t kChosenSensorUnit[] = L"_sensorUnitChosen";
inline constexpr wchar_t kSameUnitsForAll[] = L"_sameUnitsForAll";

class SelectTempUnit : public UnitPage {
    DECLARE_DYNCREATE(SelectTempUnit)

public:
    int HandleOKBtnClick() override;

protected:
    const wchar_t* UnitNotReadKey() const override { return L"sensor_units_not_read_text"; }
};

class SelectTemperatureUnits : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SelectTemperatureUnits)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class SelectUnitsUsedTerminalTemperature : public UnitPage {
    DECLARE_DYNCREATE(SelectUnitsUsedTerminalTemperature)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

protected:
    const wchar_t* UnitNotReadKey() const override { return L"terminal_units_not_read_text"; }
    bool FollowsSensorUnit() const override { return true; }
};

class SelectUnitsUsedOtherTemperature : public UnitPage {
    DECLARE_DYNCREATE(SelectUnitsUsedOtherTemperature)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

protected:
    const wchar_t* UnitNotReadKey() const override { return L"electronics_units_not_read_text"; }
    bool FollowsSensorUnit() const override { return true; }
};
