#pragma once
// PostProcessorRegistry: the screen post-processor classes a GUI object knows, by name. Each GUI
// object holds one and fills it once, when it is initialised, with RegisterPostProcessors; the
// pages of the object create a post-processor from the class registered under the name their
// screen's configuration gives.
//
// RegisterPostProcessors finds the classes by name among the run-time classes of the loaded
// libraries (CRuntimeClass::FromName), so that a GUI object works whether or not the device's
// post-processor classes are built: a name without a class, or whose class is no
// DtmPostProcessorBase, is logged and skipped.
//
// User-interface thread only.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

struct CRuntimeClass;

namespace DtmLib {

// The three GUI classes' lists. The screen container and the navigation container open the same
// screens (the navigation switches between the screen container's functions), so both register
// all 31 classes: a screen runs the same post-processors whichever way it is opened. The method
// container registers the six of the burst-message method pages.
enum class PostProcessorSet { Navigation, Screen, Method };

class PostProcessorRegistry {
public:
    // Sets the entry of the name to the class (an earlier entry of the name is replaced).
    void RegisterPostProcessor(std::wstring name, CRuntimeClass* postProcessorClass);
    // The class registered under the name, or null.
    CRuntimeClass* Find(const std::wstring& name) const;
    std::size_t Count() const { return m_classes.size(); }

private:
    std::map<std::wstring, CRuntimeClass*> m_classes;
};

// The class names of the set, in registration order.
const std::vector<std::wstring>& PostProcessorNames(PostProcessorSet set);
// Registers the set's classes that are loaded; returns how many were registered.
std::size_t RegisterPostProcessors(PostProcessorRegistry& registry, PostProcessorSet set);

}  // namespace DtmLib
