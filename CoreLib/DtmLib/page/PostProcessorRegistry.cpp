/*
 * Turns fixed lists of class names into a map from name to class that can be searched later. One
 * table holds the names; PostProcessorNames hands out the whole table or a selection made by row
 * number, and RegisterPostProcessors resolves those names to run-time classes and stores them in
 * the registry it is given. Find answers from that map alone, so a class is found only after it
 * has been registered.
 */
#include "DtmLib/page/PostProcessorRegistry.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/page/DtmPostProcessorBase.h"

#include "platform/runtime/RuntimeClass.h"

namespace DtmLib {

namespace {

// Every class of the screen-showing GUI objects, in their order; the method container's list picks
// rows of it.
const wchar_t* const kAllPostProcessors[] = {
    L"OverviewPostProcessor",                                 // 1
    L"SensorTwoStatusImagePostProcessor",                     // 2
    L"OverviewSensorTwoStatusImagePostProcessor",             // 3
    L"SensorPageSensorTwoStatusImagePostProcessor",           // 4
    L"WirelessPostProcessor",                                 // 5
    L"SensorFourStatusImagePostProcessor",                    // 6
    L"SensorPageSensorFourStatusImagePostProcessor",          // 7
    L"TerminalTemperaturePostProcessor",                      // 8
    L"SensorThreeStatusImagePostProcessor",                   // 9
    L"DeviceTemperatureSensorThreeStatusImagePostProcessor",  // 10
    L"SensorOneStatusImagePostProcessor",                     // 11
    L"DeviceTemperatureSensorOneStatusImagePostProcessor",    // 12
    L"LoLoAlarmImagePostProcessor",                           // 13
    L"LoAlarmImagePostProcessor",                             // 14
    L"SensorZeroStatusImagePostProcessor",                    // 15
    L"VariablesFastUpdatePostProcessor",                      // 16
    L"SensorDrilledTwoStatusImagePostProcessor",              // 17
    L"SensorDrilledFourStatusImagePostProcessor",             // 18
    L"SensorDrilledOneStatusImagePostProcessor",              // 19
    L"SensorDrilledThreeStatusImagePostProcessor",            // 20
    L"SensorDrilledZeroStatusImagePostProcessor",             // 21
    L"TrendsPostProcessor",                                   // 22
    L"CommunicationStatusPostProcessor",                      // 23
    L"ProcessSensorPostProcessor",                            // 24
    L"CalibrateSensorTypePostProcessor",                      // 25
    L"ShowMsgOneBurstVariablesPostProcessor",                 // 26
    L"ShowMsgTwoBurstVariablesPostProcessor",                 // 27
    L"ShowMsgThreeBurstVariablesPostProcessor",               // 28
    L"ShowMsgOneBurstVariablesBrodCastPostProcessor",         // 29
    L"ShowMsgTwoBurstVariablesBrodCastPostProcessor",         // 30
    L"ShowMsgThreeBurstVariablesBrodCastPostProcessor",       // 31
};

// Row numbers are those of the table's trailing comments and start at 1, so row 26 reads index 25.
// Callers must stay within 1 to 31, the rows the table has.
std::vector<std::wstring> Rows(std::initializer_list<int> rows)
{
    std::vector<std::wstring> names;
    for (int row : rows) names.emplace_back(kAllPostProcessors[row - 1]);
    return names;
}

}  // namespace

void PostProcessorRegistry::RegisterPostProcessor(std::wstring name, CRuntimeClass* postProcessorClass)
{
    m_classes[std::move(name)] = postProcessorClass;
}

CRuntimeClass* PostProcessorRegistry::Find(const std::wstring& name) const
{
    // A lookup with find adds no entry for an unknown name, so Count stays as it was. Null also
    // comes back for a name that was registered with a null class.
    const auto found = m_classes.find(name);
    return found != m_classes.end() ? found->second : nullptr;
}

const std::vector<std::wstring>& PostProcessorNames(PostProcessorSet set)
{
    // Both lists are built on the first call and then kept, so the returned reference stays valid
    // after the call.
    static const std::vector<std::wstring> screens(std::begin(kAllPostProcessors), std::end(kAllPostProcessors));
    // These are positions in the table: a name inserted or removed above row 26 shifts the burst
    // names, and the numbers here must follow.
    static const std::vector<std::wstring> method = Rows({26, 27, 28, 29, 30, 31});
    switch (set) {
    case PostProcessorSet::Method: return method;
    case PostProcessorSet::Screen:
    case PostProcessorSet::Navigation: break;
    }
    return screens;
}

std::size_t RegisterPostProcessors(PostProcessorRegistry& registry, PostProcessorSet set)
{
    std::size_t registered = 0;
    for (const std::wstring& name : PostProcessorNames(set)) {
        CRuntimeClass* found = CRuntimeClass::FromName(name.c_str());
        // The null test has to come first, since IsDerivedFrom is called through the pointer. The
        // second test keeps out a class that merely bears a listed name.
        if (found == nullptr || !found->IsDerivedFrom(RUNTIME_CLASS(DtmPostProcessorBase))) {
            DTM_LOG_ERROR(L"DtmLib::RegisterPostProcessors no post-processor class " + name + L"; skipped");
            continue;
        }
        registry.RegisterPostProcessor(name, found);
        ++registered;
    }
    // Skipped names are not counted, so a result below the size of the list means that some
    // classes were not registered.
    return registered;
}

}  // namespace DtmLib
