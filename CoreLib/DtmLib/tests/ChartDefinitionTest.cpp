// Trend, bar chart and waveform definitions with their sources.

#include "ConfigTestSupport.h"

#include "DtmLib/config/ChartDefinitions.h"

#include <gtest/gtest.h>

using namespace DtmLib;
using wren::test::ElementParser;

// Parses trend, bar chart and wave form elements from literal XML and checks their attributes and
// the child definitions they hand out. A chart finds each source by a fixed child name, and a
// child without a name attribute goes by its tag, so plain source elements are found without
// naming them. A getter gives null when no child has the expected name, which is why the tests
// assert the pointer before they read through it. Ranges, labels and colors are plain text to
// these classes.
TEST(DtmTrendDefinition, ReadsItsAttributesAndFindsItsSources)
{
    ElementParser parser;
    const auto trend = parser.Parse<DtmTrendDefinition>(
        L"<dtmTrend name='pvTrend' xLabel='time' yLabel='units' lowerRange='-40' upperRange='upper'>"
        L"<trendSource label='PV' itemName='pv' color='blue'/>"
        L"<rangeSource label='Range' color='grey' itemNameHi='hi' itemNameLow='lo'/>"
        L"<limitSource label='Limits' color='orange' itemNameHi='lhi'/>"
        L"<alertSource color='red' itemNameLow='alo'/></dtmTrend>");
    EXPECT_EQ(trend->GetXLabel(), L"time");
    EXPECT_EQ(trend->GetYLabel(), L"units");
    EXPECT_EQ(trend->GetLowerRange(), L"-40");
    // A range is not converted to a number, so a word such as 'upper' passes through unchanged.
    EXPECT_EQ(trend->GetUpperRange(), L"upper");

    const TrendSourceDefinition* source = trend->GetTrendSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetLabel(), L"PV");
    EXPECT_EQ(source->GetItemName(), L"pv");
    EXPECT_EQ(source->GetColor(), L"blue");

    const TrendRangeSourceDefinition* range = trend->GetTrendRangeSource();
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetLabel(), L"Range");
    EXPECT_EQ(range->GetColor(), L"grey");
    EXPECT_EQ(range->GetItemNameHi(), L"hi");
    EXPECT_EQ(range->GetItemNameLow(), L"lo");

    const TrendLimitSourceDefinition* limit = trend->GetTrendLimitSource();
    ASSERT_NE(limit, nullptr);
    EXPECT_EQ(limit->GetItemNameHi(), L"lhi");
    // An absent attribute reads as an empty string; here only itemNameHi was given.
    EXPECT_EQ(limit->GetItemNameLow(), L"");

    const TrendAlertSourceDefinition* alert = trend->GetTrendAlertSource();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->GetLabel(), L"");
    EXPECT_EQ(alert->GetColor(), L"red");
    EXPECT_EQ(alert->GetItemNameLow(), L"alo");
}

// Naming a source 'main' hides it from GetTrendSource, because the name attribute replaces the tag
// name in the look-up. The element is in the tree but the getter returns null.
TEST(DtmTrendDefinition, FindsSourcesOnlyByTheirName)
{
    ElementParser parser;
    const auto trend =
        parser.Parse<DtmTrendDefinition>(L"<dtmTrend name='t'><trendSource name='main' itemName='pv'/></dtmTrend>");
    EXPECT_EQ(trend->GetTrendSource(), nullptr);
    EXPECT_EQ(trend->GetTrendRangeSource(), nullptr);
    EXPECT_EQ(trend->GetTrendLimitSource(), nullptr);
    EXPECT_EQ(trend->GetTrendAlertSource(), nullptr);

    // Both children answer to 'trendSource', the first by its attribute and the second by its tag.
    // The later one wins, so the item name is 'second'.
    const auto named = parser.Parse<DtmTrendDefinition>(
        L"<dtmTrend name='t'><trendSource name='trendSource' itemName='first'/><trendSource itemName='second'/>"
        L"</dtmTrend>");
    ASSERT_NE(named->GetTrendSource(), nullptr);
    EXPECT_EQ(named->GetTrendSource()->GetItemName(), L"second");
}

// The two bars are separate children with their own tags, while their line colors are attributes
// of the chart itself.
TEST(DtmBarChartDefinition, ReadsItsAttributesAndFindsItsBars)
{
    ElementParser parser;
    const auto chart = parser.Parse<DtmBarChartDefinition>(
        L"<dtmBarChart name='bars' xLabel='x' yLabel='y' lowerRange='0' upperRange='100' yLabelUnit='%' "
        L"barOneLineColor='blue' barTwoLineColor='green'><barOneSource label='PV' itemName='pv'/>"
        L"<barTwoSource label='SV' itemName='sv'/></dtmBarChart>");
    EXPECT_EQ(chart->GetXLabel(), L"x");
    EXPECT_EQ(chart->GetYLabel(), L"y");
    EXPECT_EQ(chart->GetLowerRange(), L"0");
    EXPECT_EQ(chart->GetUpperRange(), L"100");
    EXPECT_EQ(chart->GetYLabelUnit(), L"%");
    EXPECT_EQ(chart->GetBarOneLineColor(), L"blue");
    EXPECT_EQ(chart->GetBarTwoLineColor(), L"green");
    ASSERT_NE(chart->GetBarOneSource(), nullptr);
    EXPECT_EQ(chart->GetBarOneSource()->GetItemName(), L"pv");
    EXPECT_EQ(chart->GetBarOneSource()->GetLabel(), L"PV");
    ASSERT_NE(chart->GetBarTwoSource(), nullptr);
    EXPECT_EQ(chart->GetBarTwoSource()->GetItemName(), L"sv");

    // The parsed chart is a temporary that lasts until the end of this statement, so only the null
    // result is compared and no pointer is kept.
    EXPECT_EQ(parser.Parse<DtmBarChartDefinition>(L"<dtmBarChart/>")->GetBarOneSource(), nullptr);
}

// Besides its text attributes, a wave form holds one child that names the function for its data;
// without that child the getter gives null.
TEST(DtmWaveFormTrendDefinition, ReadsItsAttributesAndItsInitAction)
{
    ElementParser parser;
    const auto wave = parser.Parse<DtmWaveFormTrendDefinition>(
        L"<dtmWaveFormTrend name='w' xLabel='xKey' yLabel='yKey' lowerRange='0' upperRange='10' lineColor='blue' "
        L"title='titleKey' xLabelUnit='s' yLabelUnit='degC'><waveFormInitActions funcName='waveFormData'/>"
        L"</dtmWaveFormTrend>");
    EXPECT_EQ(wave->GetXLabel(), L"xKey");
    EXPECT_EQ(wave->GetYLabel(), L"yKey");
    EXPECT_EQ(wave->GetLowerRange(), L"0");
    EXPECT_EQ(wave->GetUpperRange(), L"10");
    EXPECT_EQ(wave->GetLineColor(), L"blue");
    EXPECT_EQ(wave->GetTitle(), L"titleKey");
    EXPECT_EQ(wave->GetXLabelUnit(), L"s");
    EXPECT_EQ(wave->GetYLabelUnit(), L"degC");
    ASSERT_NE(wave->GetWaveFormInitActions(), nullptr);
    EXPECT_EQ(wave->GetWaveFormInitActions()->GetFuncName(), L"waveFormData");

    EXPECT_EQ(parser.Parse<DtmWaveFormTrendDefinition>(L"<dtmWaveFormTrend/>")->GetWaveFormInitActions(), nullptr);
}
