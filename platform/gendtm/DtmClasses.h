#pragma once
// The COM classes of the DTM module: the business object and the three GUI objects, with the
// empty dual interface each class declares as its own.

#include "platform/automation/Dispatch.h"

DECLARE_CLSID(DtmBO, "4FEB710B-DFB4-40C9-B285-4EBDE59FB998");
DECLARE_CLSID(DtmGuiContainer, "8AB95B8A-1F4B-48F3-B19B-0B5926CCA850");
DECLARE_CLSID(DtmMethod, "F2C74FCB-F81C-465F-BCDA-763D680DA473");
DECLARE_CLSID(NavigationContainer, "3B99770B-89F2-46AB-A7B6-82D730FB3003");

DECLARE_IID(IDtmBO, "6DF33D90-B315-4775-94C6-0AA78EA3C114");
DECLARE_IID(IDtmGuiContainer, "B7A8DBF5-DF6F-418F-8DD2-2CE95D27FB67");
DECLARE_IID(IDtmMethod, "787CFA30-1C70-448A-AA47-177594A2F470");
DECLARE_IID(INavigationContainer, "7328F36D-7171-4FC2-90F8-58B43ED20D6D");

// ProgIDs (version-independent; the versioned ones append ".1").
inline constexpr wchar_t kProgIdDtmBO[] = L"DTMWrenRev1.DtmBO";
inline constexpr wchar_t kProgIdDtmGuiContainer[] = L"DTMWrenRev1.DtmGuiContainer";
inline constexpr wchar_t kProgIdDtmMethod[] = L"DTMWrenRev1.DtmMethod";
inline constexpr wchar_t kProgIdNavigationContainer[] = L"DTMWrenRev1.NavigationContainer";

struct IDtmBO : IDispatch {
protected:
    ~IDtmBO() = default;
};

struct IDtmGuiContainer : IDispatch {
protected:
    ~IDtmGuiContainer() = default;
};

struct IDtmMethod : IDispatch {
protected:
    ~IDtmMethod() = default;
};

struct INavigationContainer : IDispatch {
protected:
    ~INavigationContainer() = default;
};
