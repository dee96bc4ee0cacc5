// The handle table, object creation and selection, device contexts, regions and rectangles.

#include "platform/gdi/GdiObjects.h"

#include "platform/gdi/SystemLook.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <unordered_map>
#include <utility>

namespace wren::gdi {
namespace {

// Owns the objects behind the handles, but not alone: a DC holds its own reference to what is
// selected into it. Removing an entry therefore does not destroy an object still in use.
struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<GdiObject>> objects;
    // Starts above zero, so no handle is null, and grows by 4 for each object. Values are not
    // handed out again, so a stale handle finds nothing rather than a newer object.
    std::uintptr_t next = 0x40000;
};

// Never deleted, so that handles can still be looked up and removed while static objects are
// destroyed at exit.
HandleTable& Table()
{
    static auto* table = new HandleTable;
    return *table;
}

// One white pixel shared by the DCs of CreateDCW, which need some surface to refer to although
// their clip keeps drawing off it.
std::shared_ptr<Surface> ScreenSurface()
{
    static auto surface = Surface::Create(1, 1, RGB(255, 255, 255));
    return surface;
}

// The structure starts zeroed and the copy stops one short of the array's end, so the face name is
// terminated even when it is cut.
LOGFONTW MakeLogFont(LONG height, LONG weight, const wchar_t* face)
{
    LOGFONTW lf{};
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

// The flag is set before the object enters the table; from then on RemoveObject leaves it in
// place.
HGDIOBJ AddStock(std::shared_ptr<GdiObject> object)
{
    object->stock = true;
    return AddObject(std::move(object));
}

std::shared_ptr<BrushObject> NewBrush(UINT style, COLORREF color)
{
    auto brush = std::make_shared<BrushObject>();
    brush->style = style;
    brush->color = color;
    return brush;
}

// A negative width becomes 0. That also covers a DWORD width from ExtCreatePen that turns negative
// when converted to int.
std::shared_ptr<PenObject> NewPen(int style, int width, COLORREF color)
{
    auto pen = std::make_shared<PenObject>();
    pen->style = style;
    pen->width = std::max(width, 0);
    pen->color = color;
    return pen;
}

// A caller's LOGFONTW may fill the whole name array without a terminator. Forcing the last element
// to zero lets later code read the name as a string.
std::shared_ptr<FontObject> NewFont(const LOGFONTW& lf)
{
    auto font = std::make_shared<FontObject>();
    font->logFont = lf;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return font;
}

// Indexed by the numbers GetStockObject takes. A number without an assignment here, such as
// DEFAULT_PALETTE, keeps its null handle.
struct StockObjects {
    HGDIOBJ objects[DC_PEN + 1] = {};
    StockObjects()
    {
        objects[WHITE_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(0, 0, 0)));
        objects[NULL_BRUSH] = AddStock(NewBrush(BS_NULL, 0));
        objects[WHITE_PEN] = AddStock(NewPen(PS_SOLID, 0, RGB(255, 255, 255)));
        objects[BLACK_PEN] = AddStock(NewPen(PS_SOLID, 0, RGB(0, 0, 0)));
        objects[NULL_PEN] = AddStock(NewPen(PS_NULL, 0, 0));
        objects[OEM_FIXED_FONT] = AddStock(NewFont(MakeLogFont(12, FW_NORMAL, L"Terminal")));
        objects[ANSI_FIXED_FONT] = AddStock(NewFont(MakeLogFont(12, FW_NORMAL, L"Courier")));
        objects[ANSI_VAR_FONT] = AddStock(NewFont(MakeLogFont(13, FW_NORMAL, L"MS Sans Serif")));
        objects[SYSTEM_FONT] = AddStock(NewFont(MakeLogFont(16, FW_BOLD, L"System")));
        objects[DEVICE_DEFAULT_FONT] = AddStock(NewFont(MakeLogFont(16, FW_BOLD, L"System")));
        objects[SYSTEM_FIXED_FONT] = AddStock(NewFont(MakeLogFont(15, FW_NORMAL, L"Courier")));
        objects[DEFAULT_GUI_FONT] = AddStock(NewFont(MessageFont()));
        objects[DC_BRUSH] = AddStock(NewBrush(BS_SOLID, RGB(255, 255, 255)));
        objects[DC_PEN] = AddStock(NewPen(PS_SOLID, 0, RGB(0, 0, 0)));
    }
};

// Built on first use through AddObject, which locks the handle table, so this must not be called
// with that lock held. The constructor in turn must not reach FindObject: that calls Stock() again
// while its static is still being initialized.
StockObjects& Stock()
{
    static auto* stock = new StockObjects;
    return *stock;
}

// Fills in a pen, brush and font from the start. SelectObject and GetCurrentObject read the handle
// of the selected object without a null test and rely on this.
std::shared_ptr<DcObject> NewDc(DWORD type)
{
    auto dc = std::make_shared<DcObject>(type);
    SetDefaultObjects(dc->state);
    return dc;
}

}  // namespace

// The cached cairo fonts are counted C objects, so this object has to give back its own reference
// to each.
FontObject::~FontObject()
{
    if (scaled != nullptr) {
        cairo_scaled_font_destroy(scaled);
    }
    for (const auto& [number, fallback] : fallbackScaled) {
        cairo_scaled_font_destroy(fallback);
    }
}

// A program writes into dibBits through the pointer from CreateDIBSection, and nothing reports
// those writes. The whole surface is therefore filled again from the bytes whenever Target or
// SurfaceOfBitmap asks for it. Bitmaps without DIB bytes return at once.
void BitmapObject::SyncFromDib()
{
    if (dibBits.empty() || !surface) {
        return;
    }
    const int width = surface->Width();
    const int height = surface->Height();
    const int bytes = dibBitCount / 8;
    // DIB rows are padded to four bytes. Three pixels of 24 bits are 72 bits: (72 + 31) / 32 is 3,
    // times 4 gives 12 bytes. CreateDIBSection sizes the buffer with the same formula, and the two
    // must agree.
    const std::size_t stride =
        ((static_cast<std::size_t>(width) * static_cast<std::size_t>(dibBitCount) + 31) / 32) * 4;
    // Cairo wants pending drawing finished before its pixels are touched directly, and wants to be
    // told afterwards that they changed; hence this call and MarkDirty at the end.
    surface->Flush();
    for (int y = 0; y < height; ++y) {
        // A bottom-up DIB stores its last row first: with a height of 10, surface row 0 comes from
        // stored row 9.
        const BYTE* in = dibBits.data() + stride * static_cast<std::size_t>(dibTopDown ? y : height - 1 - y);
        std::uint32_t* out = surface->Row(y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = in + static_cast<std::ptrdiff_t>(x) * bytes;
            // DIB pixels lie in memory as blue, green, red. The fourth byte of a 32-bit pixel is
            // ignored and alpha is set to opaque: bytes 10 20 30 in hexadecimal become 0xFF302010.
            out[x] =
                0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
    }
    surface->MarkDirty();
}

// A selected bitmap takes precedence over the DC's own surface. Syncing here means that whoever
// draws or reads through the DC starts from the bytes the program last wrote. The result can be
// null.
std::shared_ptr<Surface> DcObject::Target() const
{
    if (state.bitmap) {
        state.bitmap->SyncFromDib();
        return state.bitmap->surface;
    }
    return surface;
}

// Yields the drawable area in surface coordinates: the surface bounds, cut by the system clip,
// then by the program's own clip.
Region DcObject::EffectiveClip() const
{
    const auto target = Target();
    if (!target) {
        return Region();
    }
    Region clip(RECT{0, 0, target->Width(), target->Height()});
    if (systemClip) {
        clip = clip.Intersect(*systemClip);
    } else if (type == OBJ_DC) {
        // A display DC without a system clip is limited to what lies right of and below its
        // origin.
        clip = clip.Intersect(Region(RECT{origin.x, origin.y, target->Width(), target->Height()}));
    }
    if (state.clip) {
        // The program's clip is kept relative to the DC's origin and has to be moved onto the
        // surface: with origin (100,50), a clip of (0,0,20,20) covers (100,50,120,70). The system
        // clip is in surface coordinates already.
        clip = clip.Intersect(state.clip->Offset(origin.x, origin.y));
    }
    return clip;
}

// The mapping is a pure shift, since MM_TEXT is the only map mode. With window origin (10,10) and
// viewport origin (5,0), the point (12,12) becomes (7,2). The DC's origin on the surface is not
// included; code that needs surface coordinates adds it.
POINT DcObject::ToDevice(int x, int y) const
{
    return POINT{x - state.windowOrg.x + state.viewportOrg.x, y - state.windowOrg.y + state.viewportOrg.y};
}

// Returns null when there is no surface or the clip is empty, so callers must test the result.
// Otherwise they own the context and have to destroy it.
cairo_t* DcObject::BeginCairo(bool antialias) const
{
    const auto target = Target();
    const Region clip = EffectiveClip();
    if (!target || clip.Empty()) {
        return nullptr;
    }
    cairo_t* cr = cairo_create(target->Cairo());
    // The clip rectangles are in surface coordinates, so they must be added before the translation
    // below. They form one path, and clipping to it allows drawing in all of them.
    for (const RECT& r : clip.Rects()) {
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    cairo_clip(cr);
    // As the mapping only shifts, the image of (0,0) is the whole shift. After this the caller
    // draws with logical coordinates.
    const POINT offset = ToDevice(0, 0);
    cairo_translate(cr, origin.x + offset.x, origin.y + offset.y);
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    return cr;
}

// The object must not be null. Its handle is written before the entry becomes visible to other
// threads. Adding an object whose old handle is gone gives it a fresh one, which SelectObject
// makes use of.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object)
{
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const std::uintptr_t value = t.next;
    t.next += 4;
    object->handle = reinterpret_cast<HGDIOBJ>(value);
    t.objects.emplace(value, std::move(object));
    return reinterpret_cast<HGDIOBJ>(value);
}

// The returned pointer keeps the object alive after the lock is released, even if another thread
// deletes the handle meanwhile.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle)
{
    if (handle == nullptr) {
        return nullptr;
    }
    // Stock handles must exist before the lookup, and the call has to come before the lock:
    // building them takes the same mutex, which cannot be locked twice by one thread.
    Stock();
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return found == t.objects.end() ? nullptr : found->second;
}

// The type is checked before the cast, because static_pointer_cast checks nothing itself. Both
// display and memory DCs pass.
std::shared_ptr<DcObject> FindDc(HDC hdc)
{
    auto object = FindObject(hdc);
    if (!object || (object->type != OBJ_DC && object->type != OBJ_MEMDC)) {
        return nullptr;
    }
    return std::static_pointer_cast<DcObject>(object);
}

std::shared_ptr<BitmapObject> FindBitmap(HBITMAP handle) { return Find<BitmapObject>(handle, OBJ_BITMAP); }
std::shared_ptr<BrushObject> FindBrush(HBRUSH handle) { return Find<BrushObject>(handle, OBJ_BRUSH); }
std::shared_ptr<RegionObject> FindRegion(HRGN handle) { return Find<RegionObject>(handle, OBJ_REGION); }

// Takes the handle away and drops the table's reference; the object lives on while a DC or a saved
// state still holds it. Stock objects report success but stay.
bool RemoveObject(HGDIOBJ handle)
{
    // Declared ahead of the lock because locals are destroyed in reverse order. Under the lock, a
    // destructor that came back to the table would deadlock.
    std::shared_ptr<GdiObject> removed;  // destroyed outside the lock
    HandleTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == t.objects.end()) {
        return false;
    }
    if (found->second->stock) {
        return true;
    }
    removed = std::move(found->second);
    t.objects.erase(found);
    return true;
}

// A brush made for a system color stores the index and looks the color up at each use. A negative
// index means the brush has a color of its own.
COLORREF BrushColor(const BrushObject& brush)
{
    return brush.sysColorIndex >= 0 ? GetSysColor(brush.sysColorIndex) : brush.color;
}

void SetColorSource(cairo_t* cr, COLORREF color)
{
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// False means there is nothing to paint with, either because the brush is null or because it has
// no tile, and the caller should skip the fill.
bool SetBrushSource(cairo_t* cr, const DcObject& dc, const BrushObject& brush)
{
    if (brush.style == BS_NULL) {
        return false;
    }
    COLORREF color = BrushColor(brush);
    // The stock DC brush is one object shared by all DCs, so its color comes from the DC being
    // drawn on. It is recognized by its handle.
    if (brush.handle == Stock().objects[DC_BRUSH]) {
        color = dc.state.dcBrushColor;
    }
    if (brush.style == BS_SOLID) {
        SetColorSource(cr, color);
        return true;
    }
    // Patterns repeat from the brush origin in surface coordinates.
    std::shared_ptr<Surface> tile = brush.pattern;
    if (brush.style == BS_HATCHED) {
        // Hatches are drawn into an 8x8 tile whose gaps have the DC's background color. The
        // backward diagonal sets (0,7), (1,6) and so on up to (7,0); the default case draws both
        // diagonals.
        tile = Surface::Create(8, 8, dc.state.bkColor);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool on = false;
                switch (brush.hatch) {
                case HS_HORIZONTAL: on = y == 0; break;
                case HS_VERTICAL: on = x == 0; break;
                case HS_FDIAGONAL: on = x == y; break;
                case HS_BDIAGONAL: on = x == 7 - y; break;
                case HS_CROSS: on = x == 0 || y == 0; break;
                default: on = x == y || x == 7 - y; break;
                }
                if (on) {
                    tile->SetPixel(x, y, color);
                }
            }
        }
    }
    if (!tile) {
        return false;
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile->Cairo());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The context is translated to logical coordinates; the pattern stays put on the surface.
    double ox = 0;
    double oy = 0;
    cairo_user_to_device(cr, &ox, &oy);
    cairo_matrix_t matrix;
    // A pattern matrix leads from user space to the tile. Adding the context's shift gives the
    // surface position, and subtracting the brush origin gives the position in the tiling. With a
    // shift of 100 and a brush origin of 3, logical x 0 reads column 97, which is column 1 of an
    // 8-pixel tile. Neighboring fills with different origins thus line up.
    cairo_matrix_init_translate(&matrix, ox - dc.state.brushOrg.x, oy - dc.state.brushOrg.y);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    // The context took its own reference in cairo_set_source; this releases the local one.
    cairo_pattern_destroy(pattern);
    return true;
}

// Selects the stock objects themselves, not copies. It goes through the handle table and so must
// not run under the table's lock.
void SetDefaultObjects(DcState& state)
{
    state.pen = Find<PenObject>(Stock().objects[BLACK_PEN], OBJ_PEN);
    state.brush = Find<BrushObject>(Stock().objects[WHITE_BRUSH], OBJ_BRUSH);
    state.font = Find<FontObject>(Stock().objects[SYSTEM_FONT], OBJ_FONT);
}

// The origin is the place of device point (0,0) on the surface, and the visible region is in
// surface coordinates. The window pointer is only kept for WindowOfDc. DeleteDC runs the release
// callback.
HDC MakeSurfaceDc(std::shared_ptr<Surface> surface, POINT origin, const Region& visible, void* window,
                  std::function<void()> onRelease)
{
    auto dc = NewDc(OBJ_DC);
    dc->surface = std::move(surface);
    dc->origin = origin;
    dc->systemClip = visible;
    dc->window = window;
    dc->onRelease = std::move(onRelease);
    return static_cast<HDC>(AddObject(dc));
}

// Replaces the system clip of a live DC and leaves the program's own clip alone. An unknown handle
// is ignored.
void SetSurfaceDcClip(HDC hdc, const Region& visible)
{
    if (auto dc = FindDc(hdc)) {
        dc->systemClip = visible;
    }
}

void* WindowOfDc(HDC hdc)
{
    const auto dc = FindDc(hdc);
    return dc ? dc->window : nullptr;
}

// Returns a copy. An unknown handle gives an empty region, so a caller cannot tell the two cases
// apart.
Region RegionOf(HRGN hrgn)
{
    const auto region = FindRegion(hrgn);
    return region ? region->region : Region();
}

HRGN MakeRegion(const Region& region)
{
    auto object = std::make_shared<RegionObject>();
    object->region = region;
    return static_cast<HRGN>(AddObject(object));
}

void AssignRegion(HRGN hrgn, const Region& region)
{
    if (auto object = FindRegion(hrgn)) {
        object->region = region;
    }
}

// Brings the surface up to date with the DIB bytes before handing it out, so callers see what the
// program wrote directly.
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap)
{
    const auto object = FindBitmap(bitmap);
    if (!object) {
        return nullptr;
    }
    object->SyncFromDib();
    return object->surface;
}

// The bitmap shares the surface with the caller; no pixels are copied.
HBITMAP MakeBitmap(std::shared_ptr<Surface> surface)
{
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = std::move(surface);
    return static_cast<HBITMAP>(AddObject(bitmap));
}

}  // namespace wren::gdi

using namespace wren::gdi;

// Rectangles.

BOOL SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom)
{
    if (lprc == nullptr) {
        return FALSE;
    }
    *lprc = RECT{xLeft, yTop, xRight, yBottom};
    return TRUE;
}

BOOL SetRectEmpty(LPRECT lprc) { return SetRect(lprc, 0, 0, 0, 0); }

BOOL CopyRect(LPRECT lprcDst, const RECT* lprcSrc)
{
    if (lprcDst == nullptr || lprcSrc == nullptr) {
        return FALSE;
    }
    *lprcDst = *lprcSrc;
    return TRUE;
}

// Negative amounts shrink. A rectangle 10 wide shrunk by 6 on each side ends with its right edge 2
// left of its left edge, which IsRectEmpty reports as empty.
BOOL InflateRect(LPRECT lprc, int dx, int dy)
{
    if (lprc == nullptr) {
        return FALSE;
    }
    lprc->left -= dx;
    lprc->right += dx;
    lprc->top -= dy;
    lprc->bottom += dy;
    return TRUE;
}

BOOL OffsetRect(LPRECT lprc, int dx, int dy)
{
    if (lprc == nullptr) {
        return FALSE;
    }
    lprc->left += dx;
    lprc->right += dx;
    lprc->top += dy;
    lprc->bottom += dy;
    return TRUE;
}

// A null pointer and inverted edges count as empty too.
BOOL IsRectEmpty(const RECT* lprc)
{
    return lprc == nullptr || lprc->right <= lprc->left || lprc->bottom <= lprc->top ? TRUE : FALSE;
}

// Compares coordinates only, so two empty rectangles at different places are not equal.
BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
                   a->bottom == b->bottom
               ? TRUE
               : FALSE;
}

// The right and bottom edges lie outside, so a point on the border of two adjoining rectangles
// belongs to just one of them.
BOOL PtInRect(const RECT* lprc, POINT pt)
{
    return lprc != nullptr && pt.x >= lprc->left && pt.x < lprc->right && pt.y >= lprc->top && pt.y < lprc->bottom
               ? TRUE
               : FALSE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // Computed in a local, so dst may be the same rectangle as a or b. Rectangles that only touch,
    // such as 0 to 10 and 10 to 20, give left = right = 10 and count as empty.
    const RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                 std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *dst = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *dst = r;
    return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    // An empty operand is left out; its coordinates would otherwise stretch the result towards a
    // place that covers nothing. When both are empty, dst receives b and the result is FALSE.
    if (IsRectEmpty(a)) {
        *dst = *b;
    } else if (IsRectEmpty(b)) {
        *dst = *a;
    } else {
        *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                    std::max(a->bottom, b->bottom)};
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

// The result must be one rectangle, so b only takes effect when the overlap spans the full height
// or width of a and touches an edge. Taking (6,0,20,10) from (0,0,10,10) overlaps in (6,0,10,10)
// and leaves (0,0,6,10). A hole in the middle or a cut corner leaves a unchanged.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr) {
        return FALSE;
    }
    *dst = *a;
    RECT overlap{};
    if (!IntersectRect(&overlap, a, b)) {
        return IsRectEmpty(dst) ? FALSE : TRUE;
    }
    // Only a removal that leaves a rectangle changes it.
    if (overlap.top == a->top && overlap.bottom == a->bottom) {
        // When b covers a completely this branch is taken as well: left moves to the right edge
        // and the result is empty.
        if (overlap.left == a->left) {
            dst->left = overlap.right;
        } else if (overlap.right == a->right) {
            dst->right = overlap.left;
        }
    } else if (overlap.left == a->left && overlap.right == a->right) {
        if (overlap.top == a->top) {
            dst->top = overlap.bottom;
        } else if (overlap.bottom == a->bottom) {
            dst->bottom = overlap.top;
        }
    }
    return IsRectEmpty(dst) ? FALSE : TRUE;
}

// The product is formed in 64 bits, so it cannot overflow before the division. -1 reports a zero
// denominator or a result that does not fit an int, but it can also be a true result.
int MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(nNumber) * nNumerator;
    long long result = product / nDenominator;
    // Division truncates toward zero, and doubling the remainder shows whether at least half was
    // cut off. 7 / 2 gives 3 with remainder 1, and 2 >= 2 moves it to 4; -7 / 2 goes from -3 to
    // -4.
    const long long remainder = product % nDenominator;
    // Rounds half away from zero.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (nDenominator < 0 ? -nDenominator : nDenominator)) {
        result += ((product < 0) != (nDenominator < 0)) ? -1 : 1;
    }
    if (result > 0x7FFFFFFF || result < -0x7FFFFFFFLL - 1) {
        return -1;
    }
    return static_cast<int>(result);
}

// Device contexts.

HDC CreateCompatibleDC(HDC)
{
    auto dc = NewDc(OBJ_MEMDC);
    // A memory DC starts with a one-pixel monochrome bitmap, as on Windows. It is not entered in
    // the handle table; SelectObject does that when the bitmap is first swapped out.
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = Surface::Create(1, 1);
    bitmap->bitsPerPixel = 1;
    dc->state.bitmap = bitmap;
    return static_cast<HDC>(AddObject(dc));
}

HDC CreateDCW(LPCWSTR, LPCWSTR, LPCWSTR, const void*)
{
    auto dc = NewDc(OBJ_DC);
    dc->surface = ScreenSurface();
    // An empty clip is not the same as none: left unset, EffectiveClip would allow the whole
    // surface. With it, BeginCairo returns null and nothing is drawn, while fonts and state still
    // work.
    dc->systemClip = Region();
    return static_cast<HDC>(AddObject(dc));
}

// The handle is removed first, so the callback already finds it gone; the local pointer keeps the
// DC alive until the end.
BOOL DeleteDC(HDC hdc)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    RemoveObject(hdc);
    if (dc->onRelease) {
        // The callback is taken out of the DC before it is called, so it cannot run a second time.
        std::exchange(dc->onRelease, nullptr)();
    }
    return TRUE;
}

// The saved copy includes references to the selected objects, which keeps them alive even if their
// handles are deleted. Surface, origin and system clip are outside the state and are not saved.
// Levels count from 1, so 0 can report failure.
int SaveDC(HDC hdc)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return 0;
    }
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    const int count = static_cast<int>(dc->saved.size());
    // Negative numbers count back from the latest save. With three saved states, -1 gives index 2
    // and level 1 gives index 0; 0 gives -1 and is refused.
    const int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= count) {
        return FALSE;
    }
    dc->state = dc->saved[static_cast<std::size_t>(index)];
    // Drops the restored level along with those saved after it, so each can be restored once.
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

// The DC is ignored: each one reports the same 96 DPI, 32-bit screen.
int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    // Millimeters at 96 DPI are pixels * 25.4 / 96, written with whole numbers: 1920 * 254 / 960
    // is 508.
    case HORZSIZE: return MulDiv(GetSystemMetrics(SM_CXSCREEN), 254, 960);
    case VERTSIZE: return MulDiv(GetSystemMetrics(SM_CYSCREEN), 254, 960);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    // Windows reports -1 for devices with more than 8 bits per pixel.
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return DT_RASDISPLAY;
    default: return 0;
    }
}

// Puts the new object into the DC's state and returns the handle of the one it replaces, so that
// the caller can select it back.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    const auto dc = FindDc(hdc);
    const auto object = FindObject(h);
    if (!dc || !object) {
        return nullptr;
    }
    DcState& s = dc->state;
    switch (object->type) {
    case OBJ_PEN:
    // The old pointer returned by the exchange lives until the end of the statement, so its handle
    // can be read even if the DC held the last reference.
    case OBJ_EXTPEN: return std::exchange(s.pen, std::static_pointer_cast<PenObject>(object))->handle;
    case OBJ_BRUSH: return std::exchange(s.brush, std::static_pointer_cast<BrushObject>(object))->handle;
    case OBJ_FONT: return std::exchange(s.font, std::static_pointer_cast<FontObject>(object))->handle;
    case OBJ_BITMAP: {
        // Display DCs draw on their surface; a bitmap in their state would take its place in
        // Target.
        if (dc->type != OBJ_MEMDC) {
            return nullptr;
        }
        auto previous = std::exchange(s.bitmap, std::static_pointer_cast<BitmapObject>(object));
        // The second test covers a bitmap whose handle was deleted while it was selected: it gets
        // a new handle instead of returning a dead one.
        if (previous->handle == nullptr || !FindObject(previous->handle)) {
            // The DC's own first bitmap: give it a handle so that it can be selected back.
            AddObject(previous);
        }
        return previous->handle;
    }
    case OBJ_REGION: {
        // A region is copied into the clip rather than selected, so the result is the kind of the
        // clip and not a handle.
        const int kind = SelectClipRgn(hdc, static_cast<HRGN>(h));
        return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(kind));
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return nullptr;
    }
    switch (type) {
    case OBJ_PEN: return dc->state.pen->handle;
    case OBJ_BRUSH: return dc->state.brush->handle;
    case OBJ_FONT: return dc->state.font->handle;
    // Null for a display DC without a bitmap, and also for a memory DC's first bitmap until
    // SelectObject has given it a handle.
    case OBJ_BITMAP: return dc->state.bitmap ? dc->state.bitmap->handle : nullptr;
    default: return nullptr;
    }
}

HGDIOBJ GetStockObject(int i)
{
    // Keeps the index within the array, whose last element is DC_PEN.
    if (i < 0 || i > DC_PEN) {
        return nullptr;
    }
    return Stock().objects[i];
}

// DCs are refused because only DeleteDC runs their release callback. An object that is still
// selected loses its handle here, but the DC goes on drawing with it.
BOOL DeleteObject(HGDIOBJ ho)
{
    const auto object = FindObject(ho);
    if (!object || object->type == OBJ_DC || object->type == OBJ_MEMDC) {
        return FALSE;
    }
    return RemoveObject(ho) ? TRUE : FALSE;
}

DWORD GetObjectType(HGDIOBJ h)
{
    const auto object = FindObject(h);
    return object ? object->type : 0;
}

int GetObjectW(HGDIOBJ h, int c, LPVOID pv)
{
    const auto object = FindObject(h);
    if (!object) {
        return 0;
    }
    // With a null buffer the needed size is returned. Otherwise at most c bytes are written, so a
    // short buffer receives the beginning of the structure.
    auto copy = [&](const auto& value) {
        const int size = static_cast<int>(sizeof value);
        if (pv == nullptr) {
            return size;
        }
        const int copied = std::min(c, size);
        std::memcpy(pv, &value, static_cast<std::size_t>(std::max(copied, 0)));
        return copied;
    };
    switch (object->type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: {
        const auto& pen = static_cast<const PenObject&>(*object);
        return copy(LOGPEN{static_cast<UINT>(pen.style), POINT{pen.width, 0}, pen.color});
    }
    case OBJ_BRUSH: {
        const auto& brush = static_cast<const BrushObject&>(*object);
        // A system color brush reports the color it has at this moment.
        return copy(LOGBRUSH{brush.style, BrushColor(brush), static_cast<ULONG_PTR>(brush.hatch)});
    }
    case OBJ_FONT: return copy(static_cast<const FontObject&>(*object).logFont);
    case OBJ_BITMAP: {
        const auto& bitmap = static_cast<const BitmapObject&>(*object);
        const int width = bitmap.surface->Width();
        // Rows are counted in 16-bit words: 9 pixels of 1 bit give (9 + 15) / 16 = 1 word, which
        // is 2 bytes. The bits pointer is null, so a program cannot reach the pixels this way.
        return copy(BITMAP{0, width, bitmap.surface->Height(), ((width * bitmap.bitsPerPixel + 15) / 16) * 2, 1,
                           static_cast<WORD>(bitmap.bitsPerPixel), nullptr});
    }
    default: return 0;
    }
}

// Makes a setter and a getter for one member of DcState. The setter stores the value unchecked and
// returns the former one, which a caller needs to restore it.
#define WREN_DC_PROPERTY(Get, Set, Type, member)       \
    Type Set(HDC hdc, Type value)                      \
    {                                                  \
        const auto dc = FindDc(hdc);                   \
        if (!dc) {                                     \
            return 0;                                  \
        }                                              \
        return std::exchange(dc->state.member, value); \
    }                                                  \
    Type Get(HDC hdc)                                  \
    {                                                  \
        const auto dc = FindDc(hdc);                   \
        return dc ? dc->state.member : 0;              \
    }

WREN_DC_PROPERTY(GetTextColor, SetTextColor, COLORREF, textColor)
WREN_DC_PROPERTY(GetBkColor, SetBkColor, COLORREF, bkColor)
WREN_DC_PROPERTY(GetBkMode, SetBkMode, int, bkMode)
WREN_DC_PROPERTY(GetTextAlign, SetTextAlign, UINT, textAlign)
WREN_DC_PROPERTY(GetROP2, SetROP2, int, rop2)
#undef WREN_DC_PROPERTY

int SetStretchBltMode(HDC hdc, int mode)
{
    const auto dc = FindDc(hdc);
    return dc ? std::exchange(dc->state.stretchMode, mode) : 0;
}

int SetPolyFillMode(HDC hdc, int mode)
{
    const auto dc = FindDc(hdc);
    return dc ? std::exchange(dc->state.polyFillMode, mode) : 0;
}

// ToDevice has no scaling, so modes other than MM_TEXT are refused with 0. Since the mode cannot
// change, the previous one is MM_TEXT as well.
int SetMapMode(HDC hdc, int mode) { return FindDc(hdc) && mode == MM_TEXT ? MM_TEXT : 0; }

int GetMapMode(HDC hdc) { return FindDc(hdc) ? MM_TEXT : 0; }

// The color is used when the stock DC brush is selected, as SetBrushSource shows. CLR_INVALID on
// failure cannot be confused with black, which is 0.
COLORREF SetDCBrushColor(HDC hdc, COLORREF color)
{
    const auto dc = FindDc(hdc);
    return dc ? std::exchange(dc->state.dcBrushColor, color) : CLR_INVALID;
}

COLORREF SetDCPenColor(HDC hdc, COLORREF color)
{
    const auto dc = FindDc(hdc);
    return dc ? std::exchange(dc->state.dcPenColor, color) : CLR_INVALID;
}

namespace {

// The member pointer picks which point of DcState to change, so the viewport, window and brush
// origins share this code. The old value is stored before the change, and callers may pass null
// when they do not want it.
BOOL ChangePoint(HDC hdc, POINT DcState::*member, int x, int y, bool relative, LPPOINT previous)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    POINT& p = dc->state.*member;
    if (previous != nullptr) {
        *previous = p;
    }
    p = relative ? POINT{p.x + x, p.y + y} : POINT{x, y};
    return TRUE;
}

// Here the output pointer is required, unlike the optional one of ChangePoint.
BOOL ReadPoint(HDC hdc, POINT DcState::*member, LPPOINT out)
{
    const auto dc = FindDc(hdc);
    if (!dc || out == nullptr) {
        return FALSE;
    }
    *out = dc->state.*member;
    return TRUE;
}

}  // namespace

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangePoint(hdc, &DcState::viewportOrg, x, y, false, lppt);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppt) { return ReadPoint(hdc, &DcState::viewportOrg, lppt); }
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangePoint(hdc, &DcState::viewportOrg, x, y, true, lppt);
}
// The window origin is subtracted in ToDevice: raising x by 10 moves later drawing 10 pixels to
// the left, the opposite of the viewport origin.
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangePoint(hdc, &DcState::windowOrg, x, y, false, lppt);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppt) { return ReadPoint(hdc, &DcState::windowOrg, lppt); }
// Used by SetBrushSource as a surface position; the window and viewport origins do not move it.
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return ChangePoint(hdc, &DcState::brushOrg, x, y, false, lppt);
}
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT lppt) { return ReadPoint(hdc, &DcState::position, lppt); }

// Converts in place. The results are relative to the DC's origin, not to the surface. A count of
// zero or less changes nothing and still succeeds.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    const auto dc = FindDc(hdc);
    if (!dc || lppt == nullptr) {
        return FALSE;
    }
    for (int i = 0; i < c; ++i) {
        lppt[i] = dc->ToDevice(lppt[i].x, lppt[i].y);
    }
    return TRUE;
}

BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    const auto dc = FindDc(hdc);
    if (!dc || lppt == nullptr) {
        return FALSE;
    }
    // The mapping only shifts, so subtracting the image of (0,0) undoes it. This would no longer
    // hold if a scale were added to ToDevice.
    const POINT zero = dc->ToDevice(0, 0);
    for (int i = 0; i < c; ++i) {
        lppt[i] = POINT{lppt[i].x - zero.x, lppt[i].y - zero.y};
    }
    return TRUE;
}

// Pens, brushes, fonts, bitmaps.

HPEN CreatePen(int iStyle, int cWidth, COLORREF color)
{
    return static_cast<HPEN>(AddObject(NewPen(iStyle, cWidth, color)));
}

// The width of a LOGPEN is a POINT of which only x counts.
HPEN CreatePenIndirect(const LOGPEN* plpen)
{
    return plpen == nullptr ? nullptr
                            : CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

HPEN ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD, const DWORD*)
{
    if (plbrush == nullptr) {
        return nullptr;
    }
    auto pen = NewPen(static_cast<int>(iPenStyle), static_cast<int>(cWidth),
                      plbrush->lbStyle == BS_NULL ? 0 : plbrush->lbColor);
    if (plbrush->lbStyle == BS_NULL) {
        // Only the style bits are replaced, so the type, end cap and join flags in the same value
        // survive.
        pen->style = (pen->style & ~PS_STYLE_MASK) | PS_NULL;
    }
    return static_cast<HPEN>(AddObject(pen));
}

HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(AddObject(NewBrush(BS_SOLID, color))); }

HBRUSH CreateHatchBrush(int iHatch, COLORREF color)
{
    auto brush = NewBrush(BS_HATCHED, color);
    brush->hatch = iHatch;
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreatePatternBrush(HBITMAP hbm)
{
    const auto surface = SurfaceOfBitmap(hbm);
    if (!surface) {
        return nullptr;
    }
    auto brush = NewBrush(BS_PATTERN, 0);
    // The brush gets its own copy of the pixels, so the program may draw on or delete the bitmap
    // afterwards.
    brush->pattern = surface->Copy(RECT{0, 0, surface->Width(), surface->Height()});
    return static_cast<HBRUSH>(AddObject(brush));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* plbrush)
{
    if (plbrush == nullptr) {
        return nullptr;
    }
    switch (plbrush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(plbrush->lbColor);
    // Returns the shared stock brush instead of a new one. Deleting it does no harm, since
    // RemoveObject keeps stock objects.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
    // For a pattern brush the hatch field holds a bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
    default: return nullptr;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* lplf)
{
    return lplf == nullptr ? nullptr : static_cast<HFONT>(AddObject(NewFont(*lplf)));
}

HFONT CreateFontW(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                  DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision, DWORD iClipPrecision,
                  DWORD iQuality, DWORD iPitchAndFamily, LPCWSTR pszFaceName)
{
    LOGFONTW lf{};
    lf.lfHeight = cHeight;
    lf.lfWidth = cWidth;
    lf.lfEscapement = cEscapement;
    lf.lfOrientation = cOrientation;
    lf.lfWeight = cWeight;
    // Tested against 0 before narrowing: a flag of 256 would otherwise become 0 in a BYTE.
    lf.lfItalic = static_cast<BYTE>(bItalic != 0);
    lf.lfUnderline = static_cast<BYTE>(bUnderline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(iCharSet);
    lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
    lf.lfQuality = static_cast<BYTE>(iQuality);
    lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
    if (pszFaceName != nullptr) {
        std::wcsncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
    }
    return CreateFontIndirectW(&lf);
}

HBITMAP CreateBitmap(int nWidth, int nHeight, UINT, UINT nBitCount, const void* lpBits)
{
    if (nWidth <= 0 || nHeight <= 0) {
        return nullptr;
    }
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = Surface::Create(nWidth, nHeight);
    bitmap->bitsPerPixel = static_cast<int>(nBitCount);
    // Initial pixels are read for 32 and 1 bits only. With other depths the bitmap is made without
    // looking at them.
    if (lpBits != nullptr && (nBitCount == 32 || nBitCount == 1)) {
        const auto* bytes = static_cast<const BYTE*>(lpBits);
        // Rows of a device-dependent bitmap are padded to 16 bits, not 32 as in a DIB: 20 pixels
        // of 1 bit take (20 + 15) / 16 = 2 words, or 4 bytes. Rows of 32-bit pixels need no
        // padding.
        const int stride = nBitCount == 32 ? nWidth * 4 : ((nWidth + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                const BYTE* row = bytes + static_cast<std::ptrdiff_t>(y) * stride;
                if (nBitCount == 32) {
                    const BYTE* p = row + static_cast<std::ptrdiff_t>(x) * 4;
                    bitmap->surface->SetPixel(x, y, RGB(p[2], p[1], p[0]));
                } else {
                    // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1,
                    // shifted by 7 - 2 = 5.
                    const bool white = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
                    bitmap->surface->SetPixel(x, y, white ? RGB(255, 255, 255) : 0);
                }
            }
        }
    }
    return static_cast<HBITMAP>(AddObject(bitmap));
}

// The DC is ignored; the bitmap has 32 bits even for a memory DC that still holds its monochrome
// one.
HBITMAP CreateCompatibleBitmap(HDC, int cx, int cy) { return CreateBitmap(cx, cy, 1, 32, nullptr); }

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT, void** ppvBits, HANDLE, DWORD)
{
    // SyncFromDib reads three color bytes per pixel, so only uncompressed 24 and 32 bit formats
    // are accepted. Color tables, masks and file mappings are not supported.
    if (pbmi == nullptr || pbmi->bmiHeader.biWidth <= 0 || pbmi->bmiHeader.biHeight == 0 ||
        (pbmi->bmiHeader.biBitCount != 24 && pbmi->bmiHeader.biBitCount != 32) ||
        pbmi->bmiHeader.biCompression != BI_RGB) {
        return nullptr;
    }
    const int width = pbmi->bmiHeader.biWidth;
    const int height = std::abs(pbmi->bmiHeader.biHeight);
    auto bitmap = std::make_shared<BitmapObject>();
    bitmap->surface = Surface::Create(width, height);
    bitmap->dibBitCount = pbmi->bmiHeader.biBitCount;
    // A negative height marks a DIB whose first stored row is the top one.
    bitmap->dibTopDown = pbmi->bmiHeader.biHeight < 0;
    const std::size_t stride =
        ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitmap->dibBitCount) + 31) / 32) * 4;
    // The program keeps a pointer into this buffer for as long as the bitmap lives, so the vector
    // must not be resized or reassigned later; that could move the bytes.
    bitmap->dibBits.assign(stride * static_cast<std::size_t>(height), 0);
    if (ppvBits != nullptr) {
        *ppvBits = bitmap->dibBits.data();
    }
    return static_cast<HBITMAP>(AddObject(bitmap));
}

LONG GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits)
{
    const auto surface = SurfaceOfBitmap(hbit);
    if (!surface || lpvBits == nullptr) {
        return 0;
    }
    // Never copies more than the surface holds, at four bytes a pixel.
    const LONG size = std::min<LONG>(cb, surface->Width() * surface->Height() * 4);
    surface->Flush();
    auto* out = static_cast<BYTE*>(lpvBits);
    for (LONG i = 0; i < size; ++i) {
        // Byte i belongs to pixel i / 4, and the low byte comes first, giving blue, green, red,
        // alpha. At a width of 10, byte 46 is in pixel 11, which is row 1, column 1, and its
        // remainder 2 selects red.
        const int pixel = i / 4;
        const std::uint32_t v = surface->Row(pixel / surface->Width())[pixel % surface->Width()];
        out[i] = static_cast<BYTE>(v >> (8 * (i % 4)));
    }
    return size;
}

// Checks the handle and reports zero, as Windows does for a bitmap whose dimensions were never
// set.
BOOL GetBitmapDimensionEx(HBITMAP hbit, LPSIZE lpsize)
{
    if (!FindBitmap(hbit) || lpsize == nullptr) {
        return FALSE;
    }
    *lpsize = SIZE{0, 0};
    return TRUE;
}

BOOL GdiFlush() { return TRUE; }

// Regions.

HRGN CreateRectRgn(int x1, int y1, int x2, int y2)
{
    // The corners may come in any order; sorting them keeps the rectangle from being inverted,
    // which would count as empty.
    return MakeRegion(Region(RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)}));
}

HRGN CreateRectRgnIndirect(const RECT* lprect)
{
    return lprect == nullptr ? nullptr : CreateRectRgn(lprect->left, lprect->top, lprect->right, lprect->bottom);
}

BOOL SetRectRgn(HRGN hrgn, int left, int top, int right, int bottom)
{
    const auto object = FindRegion(hrgn);
    if (!object) {
        return FALSE;
    }
    object->region =
        Region(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
    return TRUE;
}

// The destination must be an existing region. It may also be one of the sources, since the result
// is complete before it is assigned.
int CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    const auto dst = FindRegion(hrgnDst);
    const auto a = FindRegion(hrgnSrc1);
    const auto b = FindRegion(hrgnSrc2);
    // RGN_COPY uses the first source alone, so the second may be null in that mode.
    if (!dst || !a || (iMode != RGN_COPY && !b)) {
        return ERROR;
    }
    switch (iMode) {
    case RGN_AND: dst->region = a->region.Intersect(b->region); break;
    case RGN_OR: dst->region = a->region.Union(b->region); break;
    case RGN_XOR: dst->region = a->region.Xor(b->region); break;
    case RGN_DIFF: dst->region = a->region.Subtract(b->region); break;
    case RGN_COPY: dst->region = a->region; break;
    default: return ERROR;
    }
    return dst->region.Kind();
}

int OffsetRgn(HRGN hrgn, int x, int y)
{
    const auto object = FindRegion(hrgn);
    if (!object) {
        return ERROR;
    }
    object->region = object->region.Offset(x, y);
    return object->region.Kind();
}

int GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    const auto object = FindRegion(hrgn);
    if (!object || lprc == nullptr) {
        return ERROR;
    }
    *lprc = object->region.Box();
    return object->region.Kind();
}

BOOL PtInRegion(HRGN hrgn, int x, int y)
{
    const auto object = FindRegion(hrgn);
    return object && object->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN hrgn, const RECT* lprect)
{
    const auto object = FindRegion(hrgn);
    return object && lprect != nullptr && object->region.Intersects(*lprect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    const auto a = FindRegion(hrgn1);
    const auto b = FindRegion(hrgn2);
    return a && b && a->region == b->region ? TRUE : FALSE;
}

int SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

// The region is copied into the DC's state, in device coordinates, so the caller may change or
// delete it afterwards. An unknown mode leaves the clip as it was.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return ERROR;
    }
    std::optional<Region>& clip = dc->state.clip;
    if (hrgn == nullptr) {
        // A null region means "no clip", which makes sense only for RGN_COPY.
        if (mode != RGN_COPY) {
            return ERROR;
        }
        clip.reset();
    } else {
        const auto object = FindRegion(hrgn);
        if (!object) {
            return ERROR;
        }
        // Having no clip is treated as a rectangle of 2^27 pixels to each side, so that the other
        // modes have something to work on. The limit leaves room to shift the region by the DC's
        // origin without overflowing an int.
        const Region current = clip ? *clip : Region(RECT{-0x8000000, -0x8000000, 0x8000000, 0x8000000});
        switch (mode) {
        case RGN_COPY: clip = object->region; break;
        case RGN_AND: clip = current.Intersect(object->region); break;
        case RGN_OR: clip = current.Union(object->region); break;
        case RGN_XOR: clip = current.Xor(object->region); break;
        case RGN_DIFF: clip = current.Subtract(object->region); break;
        default: return ERROR;
        }
    }
    RECT box{};
    // The result describes the effective clip, including the surface bounds and the system clip,
    // and not just the region set here. The box itself is not needed.
    return GetClipBox(hdc, &box);
}

namespace {

// The rectangle comes in logical coordinates and the clip is kept in device ones, so the corners
// are converted now. Moving the window or viewport origin later does not move the clip.
int ChangeClipRect(HDC hdc, int left, int top, int right, int bottom, bool intersect)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return ERROR;
    }
    const POINT a = dc->ToDevice(left, top);
    const POINT b = dc->ToDevice(right, bottom);
    const Region rect(RECT{a.x, a.y, b.x, b.y});
    const Region current =
        dc->state.clip ? *dc->state.clip : Region(RECT{-0x8000000, -0x8000000, 0x8000000, 0x8000000});
    dc->state.clip = intersect ? current.Intersect(rect) : current.Subtract(rect);
    RECT box{};
    return GetClipBox(hdc, &box);
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ChangeClipRect(hdc, left, top, right, bottom, true);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ChangeClipRect(hdc, left, top, right, bottom, false);
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    const auto dc = FindDc(hdc);
    if (!dc || lprect == nullptr) {
        return ERROR;
    }
    const Region clip = dc->EffectiveClip();
    RECT box = clip.Box();
    const POINT zero = dc->ToDevice(0, 0);
    // Goes back from surface to logical coordinates by taking off the DC's origin and the
    // mapping's shift. With origin x 100 and viewport x 5, a surface edge at 120 is reported as
    // 15.
    OffsetRect(&box, -dc->origin.x - zero.x, -dc->origin.y - zero.y);
    *lprect = box;
    return clip.Kind();
}

// Returns the program's own clip only, in device coordinates and without the system clip. The
// result is 1 when it was copied, 0 when none is set, in which case hrgn is left unchanged, and -1
// for a bad handle.
int GetClipRgn(HDC hdc, HRGN hrgn)
{
    const auto dc = FindDc(hdc);
    const auto object = FindRegion(hrgn);
    if (!dc || !object) {
        return -1;
    }
    if (!dc->state.clip) {
        return 0;
    }
    object->region = *dc->state.clip;
    return 1;
}

BOOL RectVisible(HDC hdc, const RECT* lprect)
{
    const auto dc = FindDc(hdc);
    if (!dc || lprect == nullptr) {
        return FALSE;
    }
    // The corners are taken to device coordinates and then moved by the DC's origin, because the
    // effective clip is in surface coordinates.
    const POINT a = dc->ToDevice(lprect->left, lprect->top);
    const POINT b = dc->ToDevice(lprect->right, lprect->bottom);
    return dc->EffectiveClip().Intersects(
               RECT{a.x + dc->origin.x, a.y + dc->origin.y, b.x + dc->origin.x, b.y + dc->origin.y})
               ? TRUE
               : FALSE;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    // Right and bottom edges are excluded, so a single pixel is a rectangle one unit wide and
    // high.
    const RECT r{x, y, x + 1, y + 1};
    return RectVisible(hdc, &r);
}
