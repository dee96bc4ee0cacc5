#pragma once
// DataConstants: the control library's published holder of one Dictionary reference, FlowUnit
// (none at first). Nothing in the DTM creates it or reads FlowUnit.
//
// User-interface thread only.

#include "controls/DTMControlsWrenR1.h"
#include "platform/com/ComObject.h"

class DataConstants : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<_DataConstants> {
public:
    BEGIN_COM_MAP(DataConstants)
        COM_INTERFACE_ENTRY(_DataConstants)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    // _DataConstants
    STDMETHOD(get_FlowUnit)(_Dictionary** flowUnit) override;
    STDMETHOD(putref_FlowUnit)(_Dictionary* flowUnit) override;

protected:
    DataConstants() = default;
    ~DataConstants() = default;

private:
    CComPtr<_Dictionary> m_flowUnit;
};
