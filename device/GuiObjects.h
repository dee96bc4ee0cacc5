#pragma once
// The three user-interface controls of DTMWrenRev1 that the frame embeds: the screen container
// (a device screen), the method container (a device method's wizard) and the navigation container
// (a navigation menu beside a screen). Each is a DtmGuiImpl over its dialog template of the
// library's resources.
//
// User-interface thread only.

#include "DtmLib/gui/DtmGuiImpl.h"
#include "DtmLib/navigation/NavigationContainerImpl.h"

#include "platform/gendtm/DtmClasses.h"

// The module that holds the controls' templates (the library, or a test program that links the
// controls' code together with the resources).
HINSTANCE GuiObjectsResourceInstance();

class CDtmGuiContainer : public DtmLib::DtmGuiImpl<CDtmGuiContainer, &CLSID_DtmGuiContainer> {
public:
    enum { IDD = 4004 };
    CDtmGuiContainer() { CalcExtent(m_sizeExtent); }

    static HINSTANCE GetResourceInstance() { return GuiObjectsResourceInstance(); }
    static const IID& OwnInterfaceId() { return IID_IDtmGuiContainer; }
    // The device's post-processor classes of the screen container.
    void RegisterPostProcessors() override;
    // The class factory's creation function.
    static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv);

    BEGIN_MSG_MAP(CDtmGuiContainer)
        MESSAGE_HANDLER(WM_MOVE, OnMoveMessage)
        CHAIN_MSG_MAP(DtmGuiImpl)
    END_MSG_MAP()
};

class CDtmMethod : public DtmLib::DtmGuiImpl<CDtmMethod, &CLSID_DtmMethod> {
public:
    enum { IDD = 4010 };
    CDtmMethod()
    {
        CalcExtent(m_sizeExtent);
        _PostProcessorSet = DtmLib::PostProcessorSet::Method;
    }

    static HINSTANCE GetResourceInstance() { return GuiObjectsResourceInstance(); }
    static const IID& OwnInterfaceId() { return IID_IDtmMethod; }
    // The device's post-processor classes of the method container.
    void RegisterPostProcessors() override;
    static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv);

    BEGIN_MSG_MAP(CDtmMethod)
        MESSAGE_HANDLER(WM_MOVE, OnMoveMessage)
        CHAIN_MSG_MAP(DtmGuiImpl)
    END_MSG_MAP()
};

class CNavigationContainer : public DtmLib::NavigationContainerImpl<CNavigationContainer, &CLSID_NavigationContainer>,
                             public IDispEventImpl<DtmLib::kNavigationControlId, CNavigationContainer> {
public:
    enum { IDD = 4007 };
    CNavigationContainer()
    {
        CalcExtent(m_sizeExtent);
        _PostProcessorSet = DtmLib::PostProcessorSet::Navigation;
    }

    static HINSTANCE GetResourceInstance() { return GuiObjectsResourceInstance(); }
    static const IID& OwnInterfaceId() { return IID_INavigationContainer; }
    // The device's post-processor classes of the navigation container.
    void RegisterPostProcessors() override;
    static HRESULT CreateForFactory(IUnknown* outer, REFIID riid, void** ppv);

    BEGIN_MSG_MAP(CNavigationContainer)
        MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursorMessage)
        CHAIN_MSG_MAP(DtmGuiImpl)
    END_MSG_MAP()

    // The menu's LoadDialog (dispatch id 1) switches the screen.
    BEGIN_SINK_MAP(CNavigationContainer)
        SINK_ENTRY(DtmLib::kNavigationControlId, 1, &CNavigationContainer::OnLoadDialog)
    END_SINK_MAP()
    void OnLoadDialog(BSTR key) { ChangeDialogView(key); }

private:
    // The wait cursor while the view changes.
    LRESULT OnSetCursorMessage(UINT, WPARAM, LPARAM, BOOL&);
};
