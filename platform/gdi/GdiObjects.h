#pragma once
// The objects behind GDI handles and the device context, shared by the sources of platform/gdi and
// by the window layer, which makes device contexts for windows (MakeSurfaceDc).
//
// Handles are looked up in one table under one lock; an object stays alive while a device context
// has it selected, also after DeleteObject removed its handle.

#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

using cairo_t = struct _cairo;
using cairo_scaled_font_t = struct _cairo_scaled_font;

namespace wren::gdi {

class FontFace;

struct GdiObject {
    explicit GdiObject(DWORD type) : type(type) {}
    virtual ~GdiObject() = default;
    const DWORD type;
    HGDIOBJ handle = nullptr;
    bool stock = false;
};

struct PenObject : GdiObject {
    PenObject() : GdiObject(OBJ_PEN) {}
    int style = PS_SOLID;  // PS_ style, end cap, join and type bits
    int width = 1;
    COLORREF color = 0;
    bool Null() const { return (style & PS_STYLE_MASK) == PS_NULL; }
    bool Cosmetic() const { return (style & PS_TYPE_MASK) != PS_GEOMETRIC && width <= 1; }
};

struct BitmapObject;

struct BrushObject : GdiObject {
    BrushObject() : GdiObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    std::shared_ptr<Surface> pattern;
    int sysColorIndex = -1;  // a system colour brush follows the colour
};

struct FontObject : GdiObject {
    FontObject() : GdiObject(OBJ_FONT) {}
    ~FontObject() override;
    LOGFONTW logFont{};
    // Guards what follows: stock fonts are shared by every thread that draws.
    std::mutex mutex;
    // Resolved on first use.
    std::shared_ptr<FontFace> face;
    double emPixels = 0;
    double emPixelsX = 0;
    cairo_scaled_font_t* scaled = nullptr;
    TEXTMETRICW metrics{};
    struct GlyphInfo {
        unsigned long index = 0;
        int advance = 0;
        int face = 0;  // 0: the font's own face; n: the n-th fallback face
    };
    std::map<wchar_t, GlyphInfo> glyphs;
    std::map<int, cairo_scaled_font_t*> fallbackScaled;  // fallback face number -> its scaled font
};

struct BitmapObject : GdiObject {
    BitmapObject() : GdiObject(OBJ_BITMAP) {}
    std::shared_ptr<Surface> surface;
    int bitsPerPixel = 32;
    // CreateDIBSection: the caller's copy of the bits, read back by GdiFlush and before drawing.
    std::vector<BYTE> dibBits;
    bool dibTopDown = false;
    int dibBitCount = 0;
    void SyncFromDib();
};

struct RegionObject : GdiObject {
    RegionObject() : GdiObject(OBJ_REGION) {}
    Region region;
};

struct DcState {
    std::shared_ptr<PenObject> pen;
    std::shared_ptr<BrushObject> brush;
    std::shared_ptr<FontObject> font;
    std::shared_ptr<BitmapObject> bitmap;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    POINT position{0, 0};
    POINT viewportOrg{0, 0};
    POINT windowOrg{0, 0};
    POINT brushOrg{0, 0};
    std::optional<Region> clip;  // application clip, device units
};

struct DcObject : GdiObject {
    explicit DcObject(DWORD type) : GdiObject(type) {}
    // Where the DC draws: the selected bitmap of a memory DC, or the image of a window.
    std::shared_ptr<Surface> surface;
    // The device origin on the surface (a window's client or window origin).
    POINT origin{0, 0};
    // The system clip in device units (the window's visible area); none for memory DCs.
    std::optional<Region> systemClip;
    DcState state;
    std::vector<DcState> saved;
    // Called by ReleaseDC / EndPaint / DeleteDC (the window layer's bookkeeping).
    std::function<void()> onRelease;
    // The window of a window DC (WindowFromDC).
    void* window = nullptr;

    std::shared_ptr<Surface> Target() const;
    // The pixels drawing may touch, in surface coordinates.
    Region EffectiveClip() const;
    // Logical to device (viewport and window origins).
    POINT ToDevice(int x, int y) const;
    // A cairo context on the target in logical coordinates, clipped; null when nothing is drawable.
    cairo_t* BeginCairo(bool antialias = false) const;
};

// Handle table.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle, DWORD type)
{
    auto object = FindObject(handle);
    if (!object || object->type != type) {
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}
std::shared_ptr<DcObject> FindDc(HDC hdc);
std::shared_ptr<BitmapObject> FindBitmap(HBITMAP handle);
std::shared_ptr<BrushObject> FindBrush(HBRUSH handle);
std::shared_ptr<RegionObject> FindRegion(HRGN handle);
bool RemoveObject(HGDIOBJ handle);

// The colour a brush paints with (system colour brushes follow the colour table).
COLORREF BrushColor(const BrushObject& brush);
// Sets the cairo source to the brush; false for a null brush.
bool SetBrushSource(cairo_t* cr, const DcObject& dc, const BrushObject& brush);
void SetColorSource(cairo_t* cr, COLORREF color);
// The default objects of a new DC.
void SetDefaultObjects(DcState& state);

// For the window layer: a DC drawing into surface with the device origin at origin, limited to
// visible (surface coordinates). onRelease runs when the DC is released or deleted.
HDC MakeSurfaceDc(std::shared_ptr<Surface> surface, POINT origin, const Region& visible, void* window,
                  std::function<void()> onRelease);
// Changes a DC's system clip (surface coordinates), e.g. to the update region in BeginPaint.
void SetSurfaceDcClip(HDC hdc, const Region& visible);
// The window a DC was made for (MakeSurfaceDc), or null.
void* WindowOfDc(HDC hdc);
// HRGN <-> Region.
Region RegionOf(HRGN hrgn);
HRGN MakeRegion(const Region& region);
void AssignRegion(HRGN hrgn, const Region& region);
// The surface of a bitmap (null if the handle is no bitmap).
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap);
HBITMAP MakeBitmap(std::shared_ptr<Surface> surface);

}  // namespace wren::gdi
