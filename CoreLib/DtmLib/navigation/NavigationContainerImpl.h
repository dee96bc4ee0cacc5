#pragma once
// NavigationContainerImpl<T, CLSID>: the navigation container, a GUI object whose template holds
// the navigation menu control (dialog id 1203) on the left and shows one screen at a time to its
// right. The menu lists the screens of the configuration's navigation section; a pick switches to
// the use case of that entry, and whenever a screen is shown its entry is marked. The class adds
// the event sink for the menu's LoadDialog (dispatch id 1), forwarding it to ChangeDialogView:
//
//   class CNavigationContainer : public NavigationContainerImpl<CNavigationContainer, &CLSID_...>,
//                                public IDispEventImpl<1203, CNavigationContainer> {
//       BEGIN_SINK_MAP(CNavigationContainer)
//           SINK_ENTRY(1203, 1, &CNavigationContainer::OnLoadDialog)
//       END_SINK_MAP()
//       void OnLoadDialog(BSTR key) { ChangeDialogView(key); }
//   };
//
// User-interface thread only.

#include "DtmLib/gui/DtmGuiImpl.h"
#include "DtmLib/navigation/NavigationMenuBinding.h"
#include "DtmLib/navigation/NavigationWindow.h"

#include "platform/automation/Bstr.h"

namespace DtmLib {

template <class T, const CLSID* pclsid>
class NavigationContainerImpl : public DtmGuiImpl<T, pclsid> {
public:
    NavigationContainerImpl() { this->_NavigationWidth = kNavigationWidth; }
    ~NavigationContainerImpl() override { m_menu._DtmNavigation.Release(); }

    // The handler of the menu's LoadDialog.
    void ChangeDialogView(BSTR key) { m_menu.ChangeDialogView(wren::BstrToWString(key), Self()); }
    long CreateNavigation() { return m_menu.CreateNavigation(this->ControlWindow(), Self()); }

    void UnInitialize() override { m_menu.UnInitialize(); }
    void SetCurrentModule() override { m_menu.SetCurrentModule(Self()); }
    void InitializeControl() override
    {
        static_cast<void>(CreateNavigation());
        DtmGuiImpl<T, pclsid>::InitializeControl();
    }

    NavigationMenuBinding& Menu() { return m_menu; }

private:
    IDtmContainerControl* Self() { return static_cast<IDtmContainerControl*>(this); }

    NavigationMenuBinding m_menu{*this};
};

}  // namespace DtmLib
