// The COM server module of DTMControlsWrenR1: its class table and its exported entry points.
#include "controls/DTMStatusControl.h"
#include "controls/Logger.h"
#include "controls/Tooltip.h"
#include "controls/chart/AngularGaugeControl.h"
#include "controls/chart/DataGaugeControl.h"
#include "controls/chart/DataTrendControl.h"
#include "controls/chart/DynamicGaugeControl.h"
#include "controls/chart/DynamicTrendControl.h"
#include "controls/chart/MultiTrendControl.h"
#include "controls/chart/WaveFormControl.h"
#include "controls/labels/DTMDataLabel.h"
#include "controls/labels/DTMDataLaunchLabel.h"
#include "controls/labels/DTMDataPictureButton.h"
#include "controls/labels/DTMDataPictureFnButton.h"
#include "controls/labels/DTMFunctionButton.h"
#include "controls/labels/DTMLaunchButton.h"
#include "controls/labels/DtmStaticLabel.h"
#include "controls/navigation/DtmNavigation.h"
#include "controls/select/DTMDataCheckBox.h"
#include "controls/select/DTMDataComboBox.h"
#include "controls/select/DTMDataComboBox2.h"
#include "controls/select/DTMListControl.h"
#include "controls/text/DTMDateTimeControl.h"
#include "controls/text/DataTextBox.h"
#include "controls/text/DataTypeController.h"
#include "controls/text/Validators.h"
#include "platform/activation/ComModule.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/ChartViewer.h"
#include "platform/shortcutbar/ShortcutBar.h"
#include "platform/treeview/TreeView.h"

namespace {

// The threading model of the rows of kClasses that are spelled out in full: COM then creates and
// calls the object in a single-threaded apartment, and a caller in another apartment reaches it
// through marshalling. Logger depends on this. It counts references with CComSingleThreadModel,
// whose increments are not atomic, and its Init replaces the stored pointer and name without a
// lock, so calls from two threads at once could free what the other is using. A row with another
// model, such as Both or Free, needs a class with its own locking and an atomic count.
constexpr wchar_t kApartment[] = L"Apartment";

using wren::ShortcutBar;
using wren::TreeView;
using wren::controls::DTMDataAngularGuage;
using wren::controls::DTMDataCheckBox;
using wren::controls::DTMDataComboBox;
using wren::controls::DTMDataComboBox2;
using wren::controls::DTMDataGuageControl;
using wren::controls::DTMDataTrendControl;
using wren::controls::DTMDynamicGuageControl;
using wren::controls::DTMDynamicTrendControl;
using wren::controls::DTMListControl;
using wren::controls::DTMMultiTrendControl;
using wren::controls::DTMWaveFormControl;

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
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DtmStaticLabel),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMLaunchButton),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMFunctionButton),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataLabel),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataLaunchLabel),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataAngularGuage),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDynamicGuageControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataTrendControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDynamicTrendControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMMultiTrendControl),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMWaveFormControl),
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
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataComboBox2),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataPictureButton),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DTMDataPictureFnButton),
    USER_CONTROL_CLASS_ENTRY(L"DTMControlsWrenR1", DtmNavigation),
    // The navigation pane's bar and trees, under the names the control library asks for.
    USER_CONTROL_CLASS_ENTRY(L"Sidestrip", ShortcutBar),
    USER_CONTROL_CLASS_ENTRY(L"MSComctlLib", TreeView),
};

// Joins the library's identity to the table of classes it can create. A new class needs its
// header, a row in kClasses and, for a user control in a namespace, a using-declaration above,
// since the table names user controls unqualified. Objects in one source file are initialised in
// the order of their definitions, so the module has to stay below the table, and the table below
// kChartViewerControl, whose address a row holds and whose status comes from a call. The row of
// ChartApi has no ProgID, so clients can create it only by class id.
ComModule g_module(kDtmControlsLibrary, kClasses);

}  // namespace

// Stands outside the unnamed namespace because a function defined inside it would have internal
// linkage and could not be exported. It has to be in this file, after g_module, since that object
// has internal linkage and no other source file can name it. COM finds a server's entry points,
// such as DllGetClassObject, by their exported names. Loading the library runs the initialisers of
// its static objects first, so the table and g_module are complete before a client's first call
// arrives.
WREN_COM_MODULE_ENTRY_POINTS(g_module);
