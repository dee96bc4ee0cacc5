// WrenPageTestModule: the configured functions that the page tests name in their configuration
// ("WrenPageTestModule.<export>"): feature conditions, item actions, pre-write actions, screen
// actions, a post-processor function, formatters and a wave-form init function.
//
// Every call is recorded as "<export>" or "<export>:<detail>" in the list PageTestModuleCalls
// hands out; PageTestModuleAnswers holds the result an export gives (by its name), which a
// test sets. The module calls the page only through virtual functions, so it needs no more of
// the framework than its headers.

#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/page/DtmUIBase.h"

#include "platform/automation/SafeArray.h"

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_calls;
std::map<std::string, int> g_answers;

int Answer(const std::string& name, int usual)
{
    const auto found = g_answers.find(name);
    return found != g_answers.end() ? found->second : usual;
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

int Condition(const char* name, DtmLib::FeatureDefinition* feature, int usual)
{
    g_calls.push_back(std::string(name) + ":" + (feature != nullptr ? Narrow(feature->GetName()) : "(null)"));
    return Answer(name, usual);
}

int Action(const char* name)
{
    g_calls.push_back(name);
    return Answer(name, 1);
}

SAFEARRAY* Numbers(int count, double step)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(count));
    for (LONG i = 0; i < count; ++i) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_R8;
        value.dblVal = step * i;
        SafeArrayPutElement(array, &i, &value);
    }
    return array;
}

}  // namespace

extern "C" {

WREN_EXPORT std::vector<std::string>* PageTestModuleCalls() { return &g_calls; }
WREN_EXPORT std::map<std::string, int>* PageTestModuleAnswers() { return &g_answers; }

// Feature conditions.
WREN_EXPORT int FeatureOn(DtmLib::IReadWrite*, DtmLib::FeatureDefinition* feature)
{
    return Condition("FeatureOn", feature, 1);
}
WREN_EXPORT int FeatureOff(DtmLib::IReadWrite*, DtmLib::FeatureDefinition* feature)
{
    return Condition("FeatureOff", feature, 0);
}
// Writes to the value cache through the page while it decides (the page may close meanwhile).
WREN_EXPORT int FeatureCalling(DtmLib::IReadWrite* page, DtmLib::FeatureDefinition* feature)
{
    VARIANT probe;
    VariantInit(&probe);
    static_cast<void>(page->WriteDataToCache(std::wstring(L"cache_probe"), probe));
    return Condition("FeatureCalling", feature, 1);
}

// Item actions after an edit, a read or a write.
WREN_EXPORT int ActionA(IGenericDtm*, DtmLib::DtmUIBase*) { return Action("ActionA"); }
WREN_EXPORT int ActionB(IGenericDtm*, DtmLib::DtmUIBase*) { return Action("ActionB"); }
WREN_EXPORT int ActionC(IGenericDtm*, DtmLib::DtmUIBase*) { return Action("ActionC"); }

// Pre-write actions: the answer decides (1 unless set).
WREN_EXPORT int PreWriteA(IGenericDtm*, DtmLib::DtmUIBase*, DtmLib::ItemValueCollection*)
{
    return Action("PreWriteA");
}
WREN_EXPORT int PreWriteB(IGenericDtm*, DtmLib::DtmUIBase*, DtmLib::ItemValueCollection*)
{
    return Action("PreWriteB");
}
// A screen pre-write action: records how many values it is given.
WREN_EXPORT int ScreenPreWrite(DtmLib::ItemValueCollection* values, IGenericDtm*, DtmLib::DtmUIBase*)
{
    g_calls.push_back("ScreenPreWrite:" + std::to_string(values->size()));
    return 0;
}

// A post-processor in function form: shows the number of results in the "post_status" item.
WREN_EXPORT int PostProcessorFunction(DtmLib::ItemValueResultCollection* results, DtmLib::DtmUIBase* page)
{
    g_calls.push_back("PostProcessorFunction:" + std::to_string(results->size()));
    VARIANT count;
    VariantInit(&count);
    count.vt = VT_I4;
    count.lVal = static_cast<LONG>(results->size());
    page->SetDtmControlValue(L"post_status", *reinterpret_cast<_variant_t*>(&count));
    return 0;
}

// A display formatter: the value, a blank and the translated format text in brackets.
WREN_EXPORT BSTR FormatterWithFormat(DtmLib::ItemValueResultCollection*, DtmLib::DataItemDefinition*, VARIANT value,
                                     std::wstring format)
{
    g_calls.push_back("FormatterWithFormat:" + Narrow(format));
    VARIANT text;
    VariantInit(&text);
    VariantChangeType(&text, &value, 0, VT_BSTR);
    const std::wstring shown = std::wstring(text.vt == VT_BSTR ? text.bstrVal : L"") + L" [" + format + L"]";
    VariantClear(&text);
    return SysAllocString(shown.c_str());
}

// An edit formatter.
WREN_EXPORT std::wstring EditFormatter(DtmLib::ItemValueResultCollection* lastValues)
{
    g_calls.push_back("EditFormatter:" + std::to_string(lastValues->size()));
    return L"##0.000";
}

// A wave-form init function: five points from 0 to 10.
WREN_EXPORT int WaveFormInit(IGenericDtm*, DtmLib::WaveFormInitValues* values, DtmLib::ItemValueResultCollection*)
{
    g_calls.push_back("WaveFormInit");
    values->xLower = 0;
    values->xUpper = 10;
    values->xValues = Numbers(5, 2.5);
    values->yValues = Numbers(5, 1.0);
    return 0;
}
}
