#pragma once
// The parsed configuration files shared by the DTM instances of a process: one tree per file,
// root class and thread, loaded (RegisterElementClasses, LoadConfiguration, Initialize) by the
// first instance that asks and kept to the end of the process, so that a later instance finds
// it too. A tree is not changed after its load: what an instance changes is its own (the
// configuration helper's definitions, the data sources, the caches). A file written anew (other
// last write time or size) is loaded anew for the instances that come after.
//
// One tree per thread, because the DOM nodes a tree holds serve one thread at a time (a frame
// creates its DTMs on its user-interface thread: one tree per process there). Any thread.

#include "DtmLib/config/DtmConfiguration.h"

#include "platform/com/HResult.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace DtmLib {

using ConfigurationMaker = std::function<std::unique_ptr<DtmConfiguration>()>;

// The tree of the file at path for roots made by make (an empty root of one class, kind naming
// it). result gets the load's result; a tree that did not load is handed out to the caller
// alone, empty as the load left it (Initialize not called), and not kept.
std::shared_ptr<DtmConfiguration> LoadSharedConfiguration(const std::wstring& path, const std::type_info& kind,
                                                          const ConfigurationMaker& make, HRESULT* result);

template <class Root>
std::shared_ptr<Root> LoadSharedConfiguration(const std::wstring& path, HRESULT* result)
{
    return std::static_pointer_cast<Root>(LoadSharedConfiguration(
        path, typeid(Root), [] { return std::unique_ptr<DtmConfiguration>(std::make_unique<Root>()); }, result));
}

// Trees kept; for tests.
std::size_t SharedConfigurationCount();

}  // namespace DtmLib
