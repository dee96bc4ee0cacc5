#include "platform/windows/WindowImage.h"

#include "platform/windows/WindowInternal.h"

namespace wren {

std::shared_ptr<gdi::Surface> RenderWindow(HWND hwnd, bool clientOnly)
{
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) {
        RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    return rt::WindowAccess::Render(hwnd, clientOnly);
}

bool RenderWindowToPng(HWND hwnd, const std::string& path, bool clientOnly)
{
    const auto image = RenderWindow(hwnd, clientOnly);
    return image && image->WritePng(path);
}

}  // namespace wren

namespace wren::rt {

std::shared_ptr<gdi::Surface> WindowAccess::Render(HWND hwnd, bool clientOnly)
{
    std::shared_ptr<gdi::Surface> copy;
    WithWindow(hwnd, [&](WindowObject& window) {
        WindowObject* root = RootLocked(window);
        if (root->m_messageOnly) {
            return;
        }
        const auto surface = SurfaceLocked(*root);
        const POINT offset = RootOffsetLocked(window);
        RECT area{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
        if (clientOnly) {
            area = ClientAreaLocked(window);
        }
        OffsetRect(&area, offset.x, offset.y);
        copy = surface->Copy(area);
    });
    return copy;
}

}  // namespace wren::rt
