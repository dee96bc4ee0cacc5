/*
 * Fills and queries the map that links element names to definition classes.
 */
#include "DtmLib/config/ElementClassProvider.h"

namespace DtmLib {

void ElementClassProvider::Register(const std::wstring& elementName, CRuntimeClass* runtimeClass)
{
    m_classes[elementName] = runtimeClass;
}

CRuntimeClass* ElementClassProvider::Find(const std::wstring& elementName) const
{
    // Uses find because operator[] would insert a null entry on a miss.
    const auto found = m_classes.find(elementName);
    return found != m_classes.end() ? found->second : nullptr;
}

}  // namespace DtmLib
