#pragma once
// The pages of the sensor configuration method that choose the sensor type and connection and
// write them:
//
//   type chosen            connection                            page
//   250 (no sensor)        250, not asked                        "SensorConnectionSet"
//   128 to 143             2, not asked                          "SensorConnectionSet"
//   any other              chosen from "sensor_1_connection_all"  "SelectSensor1Connection"
//                          (below 123) or "..._two_wire"
//   connection 250 chosen  refused, 2 written instead           "NotUsedInvalidNumberOfWires"
//
// These pages write connection then type in one request and go on to "SelectTempUnit"; a failure
// shows "AbortOnError", whose Next goes on to "SelectTempUnit". The re-entry pages after a refused
// write and the page showing a failed unit write write type then connection with the answer
// routing of ConfigureSensorWizard.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>

inline constexpr int kSensorCombo = 1076;

// The connection list item of a sensor type.
std::wstring ConnectionListOf(int sensorType);

class DisplayConfigureSensorCoeff : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayConfigureSensorCoeff)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
};

// The connection the device holds (read when the method started) is chosen when the list of the
// type chosen offers it. The list is the DTM's own item: its reads carry no value and are no read
// error.
class SelectSensor1Connection : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SelectSensor1Connection)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    void Bind();

    bool _HeldShown = false;
};

class NotUsedInvalidNumberOfWires : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(NotUsedInvalidNumberOfWires)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class SensorConnectionSet : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SensorConnectionSet)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class EnterSensor1Type : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(EnterSensor1Type)

public:
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
};

class EnterSensor1Connection : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(EnterSensor1Connection)

public:
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
};

// The re-entry pages write the entered code themselves (with the answer routing): Next clears the
// combo box's user-changed mark first, so that the base does not write it alone before.

// Shows a failed unit write; registers "AbortAMSensor1Config" once, so Cancel undoes the step.
class DisplayResponseError : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayResponseError)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

// Writes connection then type and goes on to "SelectTempUnit" ("AbortOnError" first on a failure);
// a Callendar-Van Dusen sensor written goes first through its constants, from "EnterSensorR0".
void WriteConnectionAndType(CWrenRev1DtmMethodPage& page, int connection, int type);
// The page that follows a successful write of type and connection.
const wchar_t* PageAfterTypeWritten(int type);
// A control value as an unsigned 16-bit code; false when it is no such number.
bool AsUnsigned16(const VARIANT& value, unsigned& code);
