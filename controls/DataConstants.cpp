/*
 * Hands out FlowUnit with a reference added for the caller, or null while none is set.
 */
#include "controls/DataConstants.h"

STDMETHODIMP DataConstants::get_FlowUnit(_Dictionary** flowUnit)
{
    if (flowUnit == nullptr) return E_POINTER;
    *flowUnit = m_flowUnit;
    if (*flowUnit != nullptr) (*flowUnit)->AddRef();
    return S_OK;
}

STDMETHODIMP DataConstants::putref_FlowUnit(_Dictionary* flowUnit)
{
    m_flowUnit = flowUnit;
    return S_OK;
}
