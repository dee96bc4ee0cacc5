/*
 * Fetches bitmap resources of the control library and assigns the resulting pictures to the
 * navigation buttons. LibraryBitmapPicture re-encodes a bitmap into a memory stream for
 * OleLoadPicture and returns null when a step fails, and SetNavigationPictures passes that result
 * on unchecked.
 */
#include "controls/trend/NavigationPictures.h"

#include "controls/LibraryModule.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Surface.h"
#include "platform/persist/MemoryStream.h"
#include "platform/resources/Resources.h"

namespace wren::controls {

CComPtr<IPictureDisp> LibraryBitmapPicture(WORD id)
{
    HBITMAP bitmap = LoadBitmapW(ControlsLibraryInstance(), MAKEINTRESOURCEW(id));
    if (bitmap == nullptr) return nullptr;
    const auto surface = gdi::SurfaceOfBitmap(bitmap);
    // The bitmap is deleted before the surface is tested, so it is freed on both paths.
    DeleteObject(bitmap);
    if (!surface) return nullptr;
    CComPtr<IStream> stream;
    CComPtr<IPictureDisp> picture;
    if (SUCCEEDED(CreateStreamOnBytes(surface->EncodePng(), &stream))) {
        (void)OleLoadPicture(stream, 0, TRUE, IID_IPictureDisp, reinterpret_cast<void**>(&picture));
    }
    return picture;
}

void SetNavigationPictures(OptionButton* zoomIn, OptionButton* zoomOut, OptionButton* home, OptionButton* handScroll)
{
    const std::pair<OptionButton*, WORD> buttons[] = {
        {zoomIn, kZoomInBitmap}, {zoomOut, kZoomOutBitmap}, {home, kHomeBitmap}, {handScroll, kHandScrollBitmap}};
    for (const auto& [button, id] : buttons) {
        // A control that lacks one of the buttons may pass null for it.
        if (button == nullptr) continue;
        (void)button->putref_Picture(nullptr);
        (void)button->putref_Picture(LibraryBitmapPicture(id));
    }
}

}  // namespace wren::controls
