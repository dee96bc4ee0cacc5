// The COM server module of DTMControlsWrenR1: its class table and its exported entry points.
#include "controls/DTMStatusControl.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "controls/chart/DataGaugeControl.h"
#include "controls/select/DTMDataCheckBox.h"
#include "controls/select/DTMDataComboBox.h"
#include "controls/select/DTMListControl.h"
#include "controls/text/DTMDateTimeControl.h"
#include "controls/text/DataTextBox.h"
#include "controls/text/DataTypeController.h"
#include "controls/text/Validators.h"
#include "platform/activation/ComModule.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"

namespace {

constexpr wchar_t kApartment[] = L"Apartment";

using wren::controls::DTMDataCheckBox;
using wren::controls::DTMDataComboBox;
using wren::controls::DTMDataGuageControl;
using wren::controls::DTMListControl;

// The chart component the gauge and trend controls draw with ships with the library: its API
// object, created by class id, and its viewer control.
const ComControlEntry kChartViewerControl{wren::chart::ChartViewer::_GetMiscStatus(), 0, nullptr, nullptr, nullptr};

// The classes of the library that clients create, in registration order. Each is registered
// under the ProgID "DTMControlsWrenR1." followed by its class name.
const ComClassEntry kClasses[] = {
    {&CLSID_Logger, L"DTMControlsWrenR1.Logger", nullptr, L"Logger", kApartment, &Logger::CreateInstance, nullptr},
    {&CLSID_cTooltip, L"DTMControlsWrenR1.cTooltip", nullptr, L"cTooltip", kApartment, &cTooltip::CreateInstance,
     nullptr},
    {&CLSID_ChartApi, nullptr, nullptr, L"Chart API", kApartment, &wren::chart::ChartApi::CreateInstance, nullptr},
    {&CLSID_ChartViewer, kChartViewerProgId, nullptr, L"Chart Viewer", kApartment,
     &wren::chart::ChartViewer::CreateInstance, nullptr, &kChartViewerControl},
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMStatusControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataGuageControl),
    {&CLSID_DataTypeController, L"DTMControlsWrenR1.DataTypeController", nullptr, L"DataTypeController", kApartment,
     &DataTypeController::CreateInstance, nullptr},
    {&CLSID_DiscreteValidator, L"DTMControlsWrenR1.DiscreteValidator", nullptr, L"DiscreteValidator", kApartment,
     &DiscreteValidator::CreateInstance, nullptr},
    {&CLSID_LengthValidator, L"DTMControlsWrenR1.LengthValidator", nullptr, L"LengthValidator", kApartment,
     &LengthValidator::CreateInstance, nullptr},
    {&CLSID_RangeValidator, L"DTMControlsWrenR1.RangeValidator", nullptr, L"RangeValidator", kApartment,
     &RangeValidator::CreateInstance, nullptr},
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataTextBox),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataMultiLnTextBox),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDateTimeControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataComboBox),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataCheckBox),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMListControl),
};

ComModule g_module(kDtmControlsLibrary, kClasses);

}  // namespace

WREN_COM_MODULE_ENTRY_POINTS(g_module);
