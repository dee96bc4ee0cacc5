/*
 * Copies the pixels of a window out of its top-level window's surface, and can compose them with
 * the popups the window owns. RenderWindow first lets the window's own thread finish pending
 * painting, then hands over to WindowAccess::Render. The popup variant renders the base and each
 * popup separately, joins their screen rectangles and copies them onto one background, bottom to
 * top. A null image means failure, which the PNG functions turn into false.
 */
#include "platform/windows/WindowImage.h"

#include "platform/gdi/SystemLook.h"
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

std::shared_ptr<gdi::Surface> RenderWindowWithPopups(HWND hwnd, bool clientOnly)
{
    const auto base = RenderWindow(hwnd, clientOnly);
    RECT frame{};
    if (!base) {
        return nullptr;
    }
    if (clientOnly) {
        POINT origin{0, 0};
        if (!ClientToScreen(hwnd, &origin)) {
            return nullptr;
        }
        frame = {origin.x, origin.y, origin.x + base->Width(), origin.y + base->Height()};
    } else if (!GetWindowRect(hwnd, &frame)) {
        return nullptr;
    }
    const std::vector<HWND> popups = rt::WindowAccess::OwnedPopups(hwnd);
    if (popups.empty()) {
        return base;
    }
    RECT all = frame;
    std::vector<std::pair<RECT, std::shared_ptr<gdi::Surface>>> images;
    for (HWND popup : popups) {
        RECT r{};
        auto image = RenderWindow(popup);
        // A popup that cannot be rendered or measured is left out, and the rest of the image is
        // still made.
        if (image && GetWindowRect(popup, &r)) {
            UnionRect(&all, &all, &r);
            images.emplace_back(r, std::move(image));
        }
    }
    // Sized to the union: a frame of (100,100)-(300,200) with a popup at (250,180)-(400,260) gives
    // 300 by 160 pixels, and the popup starts at (150,80) in it.
    auto result = gdi::Surface::Create(all.right - all.left, all.bottom - all.top, GetSysColor(COLOR_BACKGROUND));
    result->Flush();
    auto place = [&](const gdi::Surface& image, const RECT& at) {
        image.Flush();
        for (int y = 0; y < image.Height(); ++y) {
            // Rows are overwritten without blending or clipping, so the later image wins, and each
            // image must have the size of its rectangle.
            std::copy_n(image.Row(y), image.Width(), result->Row(at.top - all.top + y) + (at.left - all.left));
        }
    };
    place(*base, frame);
    for (const auto& [r, image] : images) {
        place(*image, r);
    }
    result->MarkDirty();
    return result;
}

bool RenderWindowWithPopupsToPng(HWND hwnd, const std::string& path, bool clientOnly)
{
    const auto image = RenderWindowWithPopups(hwnd, clientOnly);
    return image && image->WritePng(path);
}

}  // namespace wren

namespace wren::rt {

std::shared_ptr<gdi::Surface> WindowAccess::Render(HWND hwnd, bool clientOnly)
{
    std::shared_ptr<gdi::Surface> copy;
    WithWindow(hwnd, [&](WindowObject& window) {
        WindowObject* root = RootLocked(window);
        // The pixels belong to the root, so a message-only root leaves the result null.
        if (root->m_messageOnly) {
            return;
        }
        const auto surface = SurfaceLocked(*root);
        const POINT offset = RootOffsetLocked(window);
        RECT area{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
        if (clientOnly) {
            area = ClientAreaLocked(window);
        }
        // Moves the area from the window's own coordinates to those of the root's surface.
        OffsetRect(&area, offset.x, offset.y);
        copy = surface->Copy(area);
    });
    return copy;
}

std::vector<HWND> WindowAccess::OwnedPopups(HWND hwnd)
{
    std::vector<HWND> popups;
    std::lock_guard<std::mutex> lock(Registry().mutex);
    const auto& order = Registry().zOrder;
    // The front of zOrder is the topmost window; walking backwards lists the lowest popup first,
    // so drawing in list order leaves the topmost on top.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const WindowObject* w = FindLocked(*it);
        if (w == nullptr || *it == hwnd || !VisibleLocked(*w)) {
            continue;
        }
        // Owned when an owner along the chain is hwnd or lies below it.
        bool owned = false;
        // For a list owned by a combo box inside hwnd, the inner loop goes from the combo box up
        // its parents and meets hwnd. If it does not, the outer loop tries the owner's owner.
        for (const WindowObject* o = w; o != nullptr && !owned;) {
            const WindowObject* owner = o->m_owner != nullptr ? FindLocked(o->m_owner) : nullptr;
            for (const WindowObject* a = owner; a != nullptr && !owned; a = ParentLocked(*a)) {
                owned = a->m_hwnd == hwnd;
            }
            o = owner;
        }
        if (owned) {
            popups.push_back(*it);
        }
    }
    return popups;
}

}  // namespace wren::rt
