#include "platform/automation/Variant.h"

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, unsigned short flags, VARTYPE vt)
{
    return VariantChangeTypeEx(dest, src, 0, flags, vt);
}

HRESULT VariantChangeTypeEx(VARIANTARG*, const VARIANTARG*, LCID, unsigned short, VARTYPE)
{
    return E_NOTIMPL;
}
