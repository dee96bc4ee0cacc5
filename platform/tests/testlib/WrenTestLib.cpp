// libWrenTestLib.so: a small COM server with one class, an export bound by name and a run-time
// class, for the activation, loader and run-time class tests.
#include "platform/tests/testlib/WrenTestLib.h"

#include "platform/activation/ComModule.h"
#include "platform/runtime/RuntimeClass.h"
#include "platform/threading/Thread.h"

namespace {

class CWrenTestWidget : public CComObjectRootEx<CComSingleThreadModel>,
                        public CComCoClass<CWrenTestWidget, &CLSID_WrenTestWidget>,
                        public IWrenTestWidget {
public:
    BEGIN_COM_MAP(CWrenTestWidget)
        COM_INTERFACE_ENTRY(IWrenTestWidget)
    END_COM_MAP()

    STDMETHOD(GetAnswer)(LONG* answer) override
    {
        if (answer == nullptr) return E_POINTER;
        *answer = kWrenTestWidgetAnswer;
        return S_OK;
    }
    STDMETHOD(ThreadOfCall)(DWORD* thread) override
    {
        if (thread == nullptr) return E_POINTER;
        *thread = GetCurrentThreadId();
        return S_OK;
    }
};

const GUID* const kWidgetCategories[] = {&CATID_WrenTestCategory, nullptr};

const ComClassEntry kClasses[] = {
    {&CLSID_WrenTestWidget, kWrenTestWidgetProgId, kWrenTestWidgetVersionIndependentProgId, kWrenTestWidgetDescription,
     L"Apartment", &CWrenTestWidget::CreateInstance, kWidgetCategories},
};

const ComCategoryEntry kCategories[] = {{&CATID_WrenTestCategory, kWrenTestCategoryName}};

ComModule g_module(L"WrenTestLib", kClasses, kCategories);

}  // namespace

WREN_COM_MODULE_ENTRY_POINTS(g_module);

extern "C" WREN_EXPORT int WrenTestLibAdd(int a, int b) { return a + b; }

class CWrenTestShape : public CObject {
    DECLARE_DYNCREATE(CWrenTestShape)
};
IMPLEMENT_DYNCREATE(CWrenTestShape, CObject);

// A class that the run-time class tests' program registers under the same name before this
// library loads.
class CWrenTwinShape : public CObject {
    DECLARE_DYNCREATE(CWrenTwinShape)
};
IMPLEMENT_DYNCREATE(CWrenTwinShape, CObject);
