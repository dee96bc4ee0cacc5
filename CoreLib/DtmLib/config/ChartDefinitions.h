#pragma once
// Charts of the device screens and their sources; every field is text, "" when missing.
// - DtmTrendDefinition ("dtmTrend" of "dtmTrendSection"): a trend of live values with one
//   value source ("trendSource") and optional range, limit and alert bands ("rangeSource",
//   "limitSource", "alertSource"). Its labels and range ends are item names or plain text.
// - DtmBarChartDefinition ("dtmBarChart" of "dtmBarChartSection"): two bars ("barOneSource",
//   "barTwoSource").
// - DtmWaveFormTrendDefinition ("dtmWaveFormTrend" of "dtmWaveFormTrendSection"): an X/Y chart
//   whose points come from the function of the "module" element that its
//   "waveFormInitActions" child names.
// A source is found by its name, which for a source without a "name" attribute is its tag.

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class TrendSourceDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TrendSourceDefinition)

public:
    TrendSourceDefinition() = default;
    ~TrendSourceDefinition() override = default;

    // The base parse (which reads "label"), then "itemName", "color".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetColor() const { return m_color; }
    std::wstring GetItemName() const { return m_itemName; }

private:
    std::wstring m_color;
    std::wstring m_itemName;
};

// Base of the three band sources: the upper and lower line of a band.
class TrendBandSourceDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNAMIC(TrendBandSourceDefinition)

public:
    ~TrendBandSourceDefinition() override = default;

    // The base parse (which reads "label"), then "color", "itemNameHi", "itemNameLow".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetColor() const { return m_color; }
    std::wstring GetItemNameHi() const { return m_itemNameHi; }
    std::wstring GetItemNameLow() const { return m_itemNameLow; }

protected:
    TrendBandSourceDefinition() = default;

private:
    std::wstring m_color;
    std::wstring m_itemNameHi;
    std::wstring m_itemNameLow;
};

class TrendRangeSourceDefinition : public TrendBandSourceDefinition {
    DECLARE_DYNCREATE(TrendRangeSourceDefinition)

public:
    TrendRangeSourceDefinition() = default;
    ~TrendRangeSourceDefinition() override = default;
};

class TrendLimitSourceDefinition : public TrendBandSourceDefinition {
    DECLARE_DYNCREATE(TrendLimitSourceDefinition)

public:
    TrendLimitSourceDefinition() = default;
    ~TrendLimitSourceDefinition() override = default;
};

class TrendAlertSourceDefinition : public TrendBandSourceDefinition {
    DECLARE_DYNCREATE(TrendAlertSourceDefinition)

public:
    TrendAlertSourceDefinition() = default;
    ~TrendAlertSourceDefinition() override = default;
};

class DtmTrendDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DtmTrendDefinition)

public:
    DtmTrendDefinition() = default;
    ~DtmTrendDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetXLabel() const { return m_xLabel; }
    std::wstring GetYLabel() const { return m_yLabel; }
    std::wstring GetLowerRange() const { return m_lowerRange; }
    std::wstring GetUpperRange() const { return m_upperRange; }

    // The child "trendSource", "rangeSource", "limitSource" or "alertSource" (the last one
    // when several share the name), or null.
    TrendSourceDefinition* GetTrendSource() const;
    TrendRangeSourceDefinition* GetTrendRangeSource() const;
    TrendLimitSourceDefinition* GetTrendLimitSource() const;
    TrendAlertSourceDefinition* GetTrendAlertSource() const;

private:
    std::wstring m_xLabel;
    std::wstring m_yLabel;
    std::wstring m_lowerRange;
    std::wstring m_upperRange;
};

// Base of the two bar sources.
class BarSourceDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNAMIC(BarSourceDefinition)

public:
    ~BarSourceDefinition() override = default;

    // The base parse (which reads "label"), then "itemName".
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetItemName() const { return m_itemName; }

protected:
    BarSourceDefinition() = default;

private:
    std::wstring m_itemName;
};

class BarOneSourceDefinition : public BarSourceDefinition {
    DECLARE_DYNCREATE(BarOneSourceDefinition)

public:
    BarOneSourceDefinition() = default;
    ~BarOneSourceDefinition() override = default;
};

class BarTwoSourceDefinition : public BarSourceDefinition {
    DECLARE_DYNCREATE(BarTwoSourceDefinition)

public:
    BarTwoSourceDefinition() = default;
    ~BarTwoSourceDefinition() override = default;
};

class DtmBarChartDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DtmBarChartDefinition)

public:
    DtmBarChartDefinition() = default;
    ~DtmBarChartDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetXLabel() const { return m_xLabel; }
    std::wstring GetYLabel() const { return m_yLabel; }
    std::wstring GetLowerRange() const { return m_lowerRange; }
    std::wstring GetUpperRange() const { return m_upperRange; }
    std::wstring GetYLabelUnit() const { return m_yLabelUnit; }
    std::wstring GetBarOneLineColor() const { return m_barOneLineColor; }
    std::wstring GetBarTwoLineColor() const { return m_barTwoLineColor; }

    // The child "barOneSource" / "barTwoSource", or null.
    BarOneSourceDefinition* GetBarOneSource() const;
    BarTwoSourceDefinition* GetBarTwoSource() const;

private:
    std::wstring m_xLabel;
    std::wstring m_yLabel;
    std::wstring m_lowerRange;
    std::wstring m_upperRange;
    std::wstring m_yLabelUnit;
    std::wstring m_barOneLineColor;
    std::wstring m_barTwoLineColor;
};

class TrendWaveFormInitActionsDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(TrendWaveFormInitActionsDefinition)

public:
    TrendWaveFormInitActionsDefinition() = default;
    ~TrendWaveFormInitActionsDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // The name of a "module" element.
    std::wstring GetFuncName() const { return m_funcName; }

private:
    std::wstring m_funcName;
};

class DtmWaveFormTrendDefinition : public ConfigurationElementDefinition {
    DECLARE_DYNCREATE(DtmWaveFormTrendDefinition)

public:
    DtmWaveFormTrendDefinition() = default;
    ~DtmWaveFormTrendDefinition() override = default;

    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    std::wstring GetXLabel() const { return m_xLabel; }
    std::wstring GetYLabel() const { return m_yLabel; }
    std::wstring GetLowerRange() const { return m_lowerRange; }
    std::wstring GetUpperRange() const { return m_upperRange; }
    std::wstring GetLineColor() const { return m_lineColor; }
    std::wstring GetTitle() const { return m_title; }
    std::wstring GetXLabelUnit() const { return m_xLabelUnit; }
    std::wstring GetYLabelUnit() const { return m_yLabelUnit; }

    // The child "waveFormInitActions", or null.
    TrendWaveFormInitActionsDefinition* GetWaveFormInitActions() const;

private:
    std::wstring m_xLabel;
    std::wstring m_yLabel;
    std::wstring m_lowerRange;
    std::wstring m_upperRange;
    std::wstring m_lineColor;
    std::wstring m_title;
    std::wstring m_xLabelUnit;
    std::wstring m_yLabelUnit;
};

}  // namespace DtmLib
