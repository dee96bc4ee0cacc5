/*
 * Holds one gauge's settings as plain strings: ParseXML fills them in a single pass and the
 * getters hand out copies, leaving any conversion to the caller.
 */
#pragma once
// DtmDataGaugeDefinition ("dtmDataGauge" of "dtmDataGaugeSection"): the scale and limit marks
// of one gauge. Every value stays text as the file gives it (numbers, item names, colours).

#include "DtmLib/config/ConfigurationElementDefinition.h"

namespace DtmLib {

class DtmDataGaugeDefinition : public ConfigurationElementDefinition {
    // Creation through the run-time class record uses the default constructor, so that constructor
    // has to stay; ParseXML then supplies the content.
    DECLARE_DYNCREATE(DtmDataGaugeDefinition)

public:
    DtmDataGaugeDefinition() = default;
    ~DtmDataGaugeDefinition() override = default;

    // Assigns all ten members on each call, so a second parse leaves no value of the first.
    void ParseXML(CComPtr<IXMLDOMNode> node) override;

    // Returned by value, so the caller's string outlives the definition.
    std::wstring GetLowerRange() const { return m_lowerRange; }
    std::wstring GetUpperRange() const { return m_upperRange; }
    std::wstring GetHighLimit() const { return m_highLimit; }
    std::wstring GetLowLimit() const { return m_lowLimit; }
    std::wstring GetHighHighLimit() const { return m_highHighLimit; }
    std::wstring GetLowLowLimit() const { return m_lowLowLimit; }
    std::wstring GetHighLimitColor() const { return m_highLimitColor; }
    std::wstring GetLowLimitColor() const { return m_lowLimitColor; }
    std::wstring GetHighHighLimitColor() const { return m_highHighLimitColor; }
    std::wstring GetLowLowLimitColor() const { return m_lowLowLimitColor; }

private:
    // All empty until ParseXML has run.
    std::wstring m_lowerRange;
    std::wstring m_upperRange;
    std::wstring m_highLimit;
    std::wstring m_lowLimit;
    std::wstring m_highHighLimit;
    std::wstring m_lowLowLimit;
    std::wstring m_highLimitColor;
    std::wstring m_lowLimitColor;
    std::wstring m_highHighLimitColor;
    std::wstring m_lowLowLimitColor;
};

}  // namespace DtmLib
