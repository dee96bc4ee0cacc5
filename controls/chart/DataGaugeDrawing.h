#pragma once
// The data gauge's dial (its createChart): the meter the gauge builds through the chart component
// from its current value, range values, unit and limits, rendered to a picture for its viewer.
//
// The dial: a half circle of radius 85 around (104, 117) in a 208 x 145 picture. When the value and
// both range ends are numbers: the scale from the lower to the upper end in six major steps, the
// limit zones ("low_limit": from the lower end up; "high_limit": the same zones added from the last
// down), labels with two decimals, or in exponent form with an error line "entered =<upper>" when
// an end lies beyond +-9999, and the pointer; the pointer of a value beyond an end stands just past
// it (a sixtieth of the span), while the gauge's value and its text stay as received. Otherwise no
// scale and the pointer at noValue, the text "NaN" when the value itself is no number. Under the
// dial the value and the unit; after a failed read, the dial without scale and its reason instead
// ("Read Error" over the device's answer).
//
// User-interface thread only, as the gauge.

#include "controls/chart/DefinitionReaders.h"
#include "platform/automation/ComVariant.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/gdi/Picture.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wren::controls {

struct DataGaugeState {
    CComVariant value;  // the gauge's current value (IDTMDataControl_Value)
    CComVariant lowerValue, upperValue, unitValue;
    std::wstring pointerColour = L"&H0";
    std::wstring limitType;
    std::vector<std::wstring> limitColours;  // slots 0 to n
    std::vector<CComVariant> limitValues;    // slots 0 to m
    EnumerationEntries entries;
    // The reason of a failed read: drawn under a dial without scale or value.
    std::wstring readError;
};

// Where the dial goes and what it reports.
class DataGaugeHost {
public:
    // The viewer's picture (null: none).
    virtual void SetPicture(IPicture* picture) = 0;
    // A line at error level through the gauge's logger.
    virtual HRESULT LogError(const std::wstring& line) = 0;

protected:
    ~DataGaugeHost() = default;
};

// Builds and shows the dial. The first failure ends it and is returned (the gauge logs it): before
// the viewer's picture is cleared the previous picture stays; after it the viewer stays empty.
[[nodiscard]] HRESULT DrawDataGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host);

// The leading decimal number of a text ("." as separator, blanks skipped); 0 when there is none.
double LeadingNumber(const std::wstring& text);

}  // namespace wren::controls
