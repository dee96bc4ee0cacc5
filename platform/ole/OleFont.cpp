/*
 * Implements the font object over a handful of fields and an HFONT built from them on first
 * request. Setters from either face, IFont or the dispatch one, pass accepted values to Change,
 * which asks the connected sinks, stores the value, throws the HFONT away and notifies. get_hFont
 * then builds the next one, so the handle matches the fields. OleCreateFontIndirect makes an
 * object and fills it with Init before any interface leaves it.
 */
#include "platform/ole/OleFont.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/ole/ConnectionPoint.h"

#include <cwctype>
#include <string>

namespace {

// A CY counts ten-thousandths, so 8.25 points are stored as 82500 with no floating-point error.
constexpr LONGLONG kCyScale = 10000;
constexpr wchar_t kDefaultFace[] = L"MS Shell Dlg";
constexpr LONGLONG kDefaultSize = 8 * kCyScale;

// The font object. Apartment-threaded.
class FontObject : public CComObjectRootEx<CComSingleThreadModel>,
                   public IFont,
                   public IDispatchImpl<IFontDisp>,
                   public IConnectionPointContainer {
public:
    BEGIN_COM_MAP(FontObject)
        COM_INTERFACE_ENTRY(IFont)
        COM_INTERFACE_ENTRY(IFontDisp)
        COM_INTERFACE_ENTRY2(IDispatch, IFontDisp)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_DISPATCH_MAP(FontObject)
        DISP_PROPERTY(L"Name", DISPID_FONT_NAME, &FontObject::get_Name, &FontObject::put_Name, VT_BSTR)
        DISP_PROPERTY(L"Size", DISPID_FONT_SIZE, &FontObject::GetSizeValue, &FontObject::PutSizeValue, VT_R8)
        DISP_PROPERTY(L"Bold", DISPID_FONT_BOLD, &FontObject::GetBoldValue, &FontObject::PutBoldValue, VT_BOOL)
        DISP_PROPERTY(L"Italic", DISPID_FONT_ITALIC, &FontObject::GetItalicValue, &FontObject::PutItalicValue, VT_BOOL)
        DISP_PROPERTY(L"Underline", DISPID_FONT_UNDER, &FontObject::GetUnderlineValue, &FontObject::PutUnderlineValue,
                      VT_BOOL)
        DISP_PROPERTY(L"Strikethrough", DISPID_FONT_STRIKE, &FontObject::GetStrikeValue, &FontObject::PutStrikeValue,
                      VT_BOOL)
        DISP_PROPERTY(L"Weight", DISPID_FONT_WEIGHT, &FontObject::get_Weight, &FontObject::put_Weight, VT_I2)
        DISP_PROPERTY(L"Charset", DISPID_FONT_CHARSET, &FontObject::get_Charset, &FontObject::put_Charset, VT_I2)
    END_DISPATCH_MAP()

    void Init(const FONTDESC& d)
    {
        // Writes the fields directly instead of through Change: on a new object there is no sink
        // to ask and no HFONT to drop. A null name is the one input replaced by a default.
        m_name = d.lpstrName != nullptr ? d.lpstrName : kDefaultFace;
        m_size = d.cySize.int64;
        m_weight = d.sWeight;
        m_charset = d.sCharset;
        m_italic = d.fItalic != FALSE;
        m_underline = d.fUnderline != FALSE;
        m_strike = d.fStrikethrough != FALSE;
    }
    void FinalRelease() { DropFont(); }

    // ---- IFont.
    STDMETHOD(get_Name)(BSTR* pName) override
    {
        if (pName == nullptr) return E_POINTER;
        *pName = SysAllocStringLen(m_name.data(), static_cast<UINT>(m_name.size()));
        return *pName ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHOD(put_Name)(BSTR name) override
    {
        // std::wstring cannot be built from a null pointer, hence the check before the conversion.
        // An empty but non-null string is accepted.
        if (name == nullptr) return CTL_E_INVALIDPROPERTYVALUE;
        return Change(m_name, std::wstring(name), DISPID_FONT_NAME);
    }
    STDMETHOD(get_Size)(CY* pSize) override
    {
        if (pSize == nullptr) return E_POINTER;
        pSize->int64 = m_size;
        return S_OK;
    }
    STDMETHOD(put_Size)(CY size) override
    {
        if (size.int64 < 0) return CTL_E_INVALIDPROPERTYVALUE;
        return Change(m_size, size.int64, DISPID_FONT_SIZE);
    }
    STDMETHOD(get_Bold)(BOOL* pBold) override
    {
        // Bold has no field of its own but is read off the weight: 700 and above count as bold,
        // 600 does not.
        if (pBold == nullptr) return E_POINTER;
        *pBold = m_weight >= FW_BOLD ? TRUE : FALSE;
        return S_OK;
    }
    STDMETHOD(put_Bold)(BOOL bold) override
    {
        // Replaces the weight outright, so setting Bold on a 900 font brings it down to 700. The
        // cast makes both arguments SHORT, without which the template type of Change could not be
        // deduced.
        return Change(m_weight, static_cast<SHORT>(bold ? FW_BOLD : FW_NORMAL), DISPID_FONT_BOLD);
    }
    STDMETHOD(get_Italic)(BOOL* pItalic) override { return GetFlag(pItalic, m_italic); }
    STDMETHOD(put_Italic)(BOOL italic) override { return Change(m_italic, italic != FALSE, DISPID_FONT_ITALIC); }
    STDMETHOD(get_Underline)(BOOL* pUnderline) override { return GetFlag(pUnderline, m_underline); }
    STDMETHOD(put_Underline)(BOOL underline) override
    {
        return Change(m_underline, underline != FALSE, DISPID_FONT_UNDER);
    }
    STDMETHOD(get_Strikethrough)(BOOL* pStrikethrough) override { return GetFlag(pStrikethrough, m_strike); }
    STDMETHOD(put_Strikethrough)(BOOL strikethrough) override
    {
        return Change(m_strike, strikethrough != FALSE, DISPID_FONT_STRIKE);
    }
    STDMETHOD(get_Weight)(SHORT* pWeight) override
    {
        if (pWeight == nullptr) return E_POINTER;
        *pWeight = m_weight;
        return S_OK;
    }
    STDMETHOD(put_Weight)(SHORT weight) override { return Change(m_weight, weight, DISPID_FONT_WEIGHT); }
    STDMETHOD(get_Charset)(SHORT* pCharset) override
    {
        if (pCharset == nullptr) return E_POINTER;
        *pCharset = m_charset;
        return S_OK;
    }
    STDMETHOD(put_Charset)(SHORT charset) override { return Change(m_charset, charset, DISPID_FONT_CHARSET); }
    STDMETHOD(get_hFont)(HFONT* phFont) override
    {
        if (phFont == nullptr) return E_POINTER;
        // The handle is made once and shared by later calls. If creation fails m_font stays null,
        // so the next call tries again.
        if (m_font == nullptr) {
            // Adding half the divisor (36 of 72) rounds to the nearest pixel: 8 points give (80000
            // * 96 + 360000) / 720000 = 11.17, cut to 11, so lfHeight is -11.
            LOGFONTW lf{};
            // Points to pixels at 96 DPI, as a character height (negative).
            lf.lfHeight = -static_cast<LONG>((m_size * kPixelsPerInchFont + 36 * kCyScale) / (72 * kCyScale));
            lf.lfWeight = m_weight;
            lf.lfItalic = m_italic;
            lf.lfUnderline = m_underline;
            lf.lfStrikeOut = m_strike;
            lf.lfCharSet = static_cast<BYTE>(m_charset);
            // GDI holds 31 characters and the terminator; a longer name is cut here while m_name
            // keeps it whole. wstring::copy writes no terminator.
            const std::size_t n = std::min<std::size_t>(m_name.size(), LF_FACESIZE - 1);
            m_name.copy(lf.lfFaceName, n);
            lf.lfFaceName[n] = 0;
            m_font = CreateFontIndirectW(&lf);
        }
        *phFont = m_font;
        return m_font ? S_OK : E_FAIL;
    }
    STDMETHOD(Clone)(IFont** ppFont) override
    {
        if (ppFont == nullptr) return E_POINTER;
        *ppFont = nullptr;
        auto copy = MakeComObject<FontObject>();
        if (!copy) return E_OUTOFMEMORY;
        // The HFONT and the connections stay behind: each object deletes its own font, so a shared
        // handle would be deleted twice.
        copy->m_name = m_name;
        copy->m_size = m_size;
        copy->m_weight = m_weight;
        copy->m_charset = m_charset;
        copy->m_italic = m_italic;
        copy->m_underline = m_underline;
        copy->m_strike = m_strike;
        return copy->QueryInterface(IID_IFont, reinterpret_cast<void**>(ppFont));
    }
    STDMETHOD(IsEqual)(IFont* other) override
    {
        if (other == nullptr) return E_POINTER;
        CComBSTR name;
        CY size{};
        SHORT weight = 0;
        SHORT charset = 0;
        BOOL italic = FALSE;
        BOOL underline = FALSE;
        BOOL strike = FALSE;
        other->get_Name(&name);
        other->get_Size(&size);
        other->get_Weight(&weight);
        other->get_Charset(&charset);
        other->get_Italic(&italic);
        other->get_Underline(&underline);
        other->get_Strikethrough(&strike);
        // A getter that failed to deliver a name leaves it null, which counts as different. Both
        // outcomes are success codes, so callers compare with S_OK instead of using SUCCEEDED.
        const bool same = name && SameFace(m_name, static_cast<const wchar_t*>(name)) && size.int64 == m_size &&
                          weight == m_weight && charset == m_charset && (italic != FALSE) == m_italic &&
                          (underline != FALSE) == m_underline && (strike != FALSE) == m_strike;
        return same ? S_OK : S_FALSE;
    }
    STDMETHOD(SetRatio)(LONG cyLogical, LONG cyHimetric) override
    {
        return cyLogical == 0 || cyHimetric == 0 ? E_FAIL : S_OK;
    }
    STDMETHOD(QueryTextMetrics)(TEXTMETRICOLE*) override { return E_NOTIMPL; }
    // No count is kept: S_OK says that the handle is the one now cached, and a property change
    // deletes it all the same.
    STDMETHOD(AddRefHfont)(HFONT hFont) override { return hFont == m_font && hFont != nullptr ? S_OK : S_FALSE; }
    STDMETHOD(ReleaseHfont)(HFONT hFont) override { return hFont == m_font && hFont != nullptr ? S_OK : S_FALSE; }
    STDMETHOD(SetHdc)(HDC) override { return S_OK; }

    // ---- IConnectionPointContainer: property changes.
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum == nullptr) return E_POINTER;
        return wren::CreateConnectionPointEnumerator({&m_notify}, GetUnknown(), ppEnum);
    }
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (ppCP == nullptr) return E_POINTER;
        *ppCP = nullptr;
        if (riid != IID_IPropertyNotifySink) return CONNECT_E_NOCONNECTION;
        *ppCP = &m_notify;
        m_notify.AddRef();
        return S_OK;
    }

private:
    static constexpr LONGLONG kPixelsPerInchFont = 96;
    static constexpr HRESULT CTL_E_INVALIDPROPERTYVALUE = static_cast<HRESULT>(0x800A017C);

    // The dispatch face shows the size in points and the styles as Booleans.
    HRESULT GetSizeValue(double* points)
    {
        *points = static_cast<double>(m_size) / kCyScale;
        return S_OK;
    }
    HRESULT PutSizeValue(double points)
    {
        // Written as a negated >= so that NaN is refused too. The upper bound keeps the scaled
        // value at about 1e10, which a LONGLONG holds.
        if (!(points >= 0) || points > 1e6) return CTL_E_INVALIDPROPERTYVALUE;
        CY size{};
        // The 0.5 rounds where the cast alone would cut: 9.99996 points become 100000, not 99999.
        size.int64 = static_cast<LONGLONG>(points * kCyScale + 0.5);
        return put_Size(size);
    }
    HRESULT GetBoldValue(VARIANT_BOOL* v) { return Bool(v, m_weight >= FW_BOLD); }
    HRESULT PutBoldValue(VARIANT_BOOL v) { return put_Bold(v != VARIANT_FALSE); }
    HRESULT GetItalicValue(VARIANT_BOOL* v) { return Bool(v, m_italic); }
    HRESULT PutItalicValue(VARIANT_BOOL v) { return put_Italic(v != VARIANT_FALSE); }
    HRESULT GetUnderlineValue(VARIANT_BOOL* v) { return Bool(v, m_underline); }
    HRESULT PutUnderlineValue(VARIANT_BOOL v) { return put_Underline(v != VARIANT_FALSE); }
    HRESULT GetStrikeValue(VARIANT_BOOL* v) { return Bool(v, m_strike); }
    HRESULT PutStrikeValue(VARIANT_BOOL v) { return put_Strikethrough(v != VARIANT_FALSE); }

    // VARIANT_TRUE is -1 and TRUE is 1, so Automation callers need this conversion and not
    // GetFlag.
    static HRESULT Bool(VARIANT_BOOL* out, bool value)
    {
        *out = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    static HRESULT GetFlag(BOOL* out, bool value)
    {
        if (out == nullptr) return E_POINTER;
        *out = value ? TRUE : FALSE;
        return S_OK;
    }
    // Compares without regard to case, and both names must end together: "Arial" against "Arial
    // Black" stops at index 5, where b still has a space, and is false.
    static bool SameFace(const std::wstring& a, const wchar_t* b)
    {
        std::size_t i = 0;
        for (; i < a.size() && b[i] != 0; ++i) {
            if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
        }
        return i == a.size() && b[i] == 0;
    }

    template <class V>
    HRESULT Change(V& field, V value, DISPID dispid)
    {
        // Sinks are asked before anything is touched, even if the value turns out equal; S_FALSE
        // means the edit was refused, and the caller sees that code although it passes SUCCEEDED.
        if (wren::FireRequestEdit(m_notify, dispid) == S_FALSE) return S_FALSE;
        // An equal value ends here, which keeps handles from get_hFont valid and sinks quiet.
        if (field == value) return S_OK;
        field = std::move(value);
        // Dropped before the sinks are told, so that one calling get_hFont from its notification
        // gets a font with the new value.
        DropFont();
        wren::FireChanged(m_notify, dispid);
        return S_OK;
    }
    void DropFont()
    {
        if (m_font != nullptr) {
            DeleteObject(m_font);
            m_font = nullptr;
        }
    }

    // The cast from void* is right just for a pointer stored as FontObject*; m_notify is given
    // this, not one of the bases, whose address may differ.
    static IUnknown* Container(void* owner) { return static_cast<FontObject*>(owner)->GetUnknown(); }

    std::wstring m_name = kDefaultFace;
    LONGLONG m_size = kDefaultSize;
    SHORT m_weight = FW_NORMAL;
    SHORT m_charset = DEFAULT_CHARSET;
    bool m_italic = false;
    bool m_underline = false;
    bool m_strike = false;
    HFONT m_font = nullptr;
    wren::ConnectionPoint m_notify{IID_IPropertyNotifySink, &FontObject::Container, this};
};

}  // namespace

HRESULT OleCreateFontIndirect(FONTDESC* lpFontDesc, REFIID riid, LPVOID* lplpvObj)
{
    if (lplpvObj == nullptr) {
        return E_POINTER;
    }
    *lplpvObj = nullptr;
    auto font = MakeComObject<FontObject>();
    if (!font) {
        return E_OUTOFMEMORY;
    }
    // Without a description the member initialisers stand: 80000 (8 points), normal weight and the
    // default face.
    if (lpFontDesc != nullptr) {
        font->Init(*lpFontDesc);
    }
    return font->QueryInterface(riid, lplpvObj);
}
