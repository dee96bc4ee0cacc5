// The style names a resource source may use, with their values from the platform's headers.

#include "platform/controls/CommCtrl.h"
#include "tools/rc/ResourceSources.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace wren::rc {
namespace {

// Turns a style expression such as "WS_CHILD | NOT WS_VISIBLE" into the bits of a window style.
// ParseStyle cuts the expression at each "|", trims the pieces and hands them one by one to Term,
// which reads a number or looks a name up in the table built from the platform's constants. Bits
// to add and bits to take away are gathered separately and applied to the caller's value once the
// last term has been read. The first bad term ends the parse with a message in *error. The only
// state kept between calls is the constant table.
struct StyleName {
    const char* name;
    DWORD value;
};

// The # operator takes the argument as it is spelled, before macro expansion, so the text stays
// "WS_CHILD" even where WS_CHILD is itself a macro. The cast lets constants of any integer type
// fill the DWORD inside braces without a narrowing error.
#define WREN_STYLE(name)                  \
    {                                     \
#name, static_cast < DWORD>(name) \
    }
// Window, extended, dialog and control styles share this one table, so nothing here notices a
// WS_EX_ name in an ordinary style. Names may share a value, as WS_TABSTOP and WS_MAXIMIZEBOX do,
// because the search goes by name. Some names are numbers in a field and not single flags:
// BS_CHECKBOX (2) joined with BS_DEFPUSHBUTTON (1) gives 3, which is BS_AUTOCHECKBOX. Names worth
// zero, such as WS_OVERLAPPED or SS_LEFT, are accepted and add no bits.
constexpr StyleName kStyleNames[] = {
    WREN_STYLE(WS_OVERLAPPED),
    WREN_STYLE(WS_POPUP),
    WREN_STYLE(WS_CHILD),
    WREN_STYLE(WS_MINIMIZE),
    WREN_STYLE(WS_VISIBLE),
    WREN_STYLE(WS_DISABLED),
    WREN_STYLE(WS_CLIPSIBLINGS),
    WREN_STYLE(WS_CLIPCHILDREN),
    WREN_STYLE(WS_MAXIMIZE),
    WREN_STYLE(WS_CAPTION),
    WREN_STYLE(WS_BORDER),
    WREN_STYLE(WS_DLGFRAME),
    WREN_STYLE(WS_VSCROLL),
    WREN_STYLE(WS_HSCROLL),
    WREN_STYLE(WS_SYSMENU),
    WREN_STYLE(WS_THICKFRAME),
    WREN_STYLE(WS_GROUP),
    WREN_STYLE(WS_TABSTOP),
    WREN_STYLE(WS_MINIMIZEBOX),
    WREN_STYLE(WS_MAXIMIZEBOX),
    WREN_STYLE(WS_OVERLAPPEDWINDOW),
    WREN_STYLE(WS_POPUPWINDOW),
    WREN_STYLE(WS_CHILDWINDOW),
    WREN_STYLE(WS_EX_DLGMODALFRAME),
    WREN_STYLE(WS_EX_NOPARENTNOTIFY),
    WREN_STYLE(WS_EX_TOPMOST),
    WREN_STYLE(WS_EX_TRANSPARENT),
    WREN_STYLE(WS_EX_TOOLWINDOW),
    WREN_STYLE(WS_EX_WINDOWEDGE),
    WREN_STYLE(WS_EX_CLIENTEDGE),
    WREN_STYLE(WS_EX_CONTROLPARENT),
    WREN_STYLE(WS_EX_STATICEDGE),
    WREN_STYLE(WS_EX_APPWINDOW),
    WREN_STYLE(WS_EX_NOACTIVATE),
    WREN_STYLE(DS_ABSALIGN),
    WREN_STYLE(DS_SYSMODAL),
    WREN_STYLE(DS_3DLOOK),
    WREN_STYLE(DS_FIXEDSYS),
    WREN_STYLE(DS_NOFAILCREATE),
    WREN_STYLE(DS_LOCALEDIT),
    WREN_STYLE(DS_SETFONT),
    WREN_STYLE(DS_MODALFRAME),
    WREN_STYLE(DS_NOIDLEMSG),
    WREN_STYLE(DS_SETFOREGROUND),
    WREN_STYLE(DS_CONTROL),
    WREN_STYLE(DS_CENTER),
    WREN_STYLE(DS_CENTERMOUSE),
    WREN_STYLE(DS_CONTEXTHELP),
    WREN_STYLE(DS_SHELLFONT),
    WREN_STYLE(BS_PUSHBUTTON),
    WREN_STYLE(BS_DEFPUSHBUTTON),
    WREN_STYLE(BS_CHECKBOX),
    WREN_STYLE(BS_AUTOCHECKBOX),
    WREN_STYLE(BS_RADIOBUTTON),
    WREN_STYLE(BS_3STATE),
    WREN_STYLE(BS_AUTO3STATE),
    WREN_STYLE(BS_GROUPBOX),
    WREN_STYLE(BS_USERBUTTON),
    WREN_STYLE(BS_AUTORADIOBUTTON),
    WREN_STYLE(BS_PUSHBOX),
    WREN_STYLE(BS_OWNERDRAW),
    WREN_STYLE(BS_TYPEMASK),
    WREN_STYLE(BS_LEFTTEXT),
    WREN_STYLE(BS_RIGHTBUTTON),
    WREN_STYLE(BS_TEXT),
    WREN_STYLE(BS_ICON),
    WREN_STYLE(BS_BITMAP),
    WREN_STYLE(BS_LEFT),
    WREN_STYLE(BS_RIGHT),
    WREN_STYLE(BS_CENTER),
    WREN_STYLE(BS_TOP),
    WREN_STYLE(BS_BOTTOM),
    WREN_STYLE(BS_VCENTER),
    WREN_STYLE(BS_PUSHLIKE),
    WREN_STYLE(BS_MULTILINE),
    WREN_STYLE(BS_NOTIFY),
    WREN_STYLE(BS_FLAT),
    WREN_STYLE(SS_LEFT),
    WREN_STYLE(SS_CENTER),
    WREN_STYLE(SS_RIGHT),
    WREN_STYLE(SS_ICON),
    WREN_STYLE(SS_BLACKRECT),
    WREN_STYLE(SS_GRAYRECT),
    WREN_STYLE(SS_WHITERECT),
    WREN_STYLE(SS_BLACKFRAME),
    WREN_STYLE(SS_GRAYFRAME),
    WREN_STYLE(SS_WHITEFRAME),
    WREN_STYLE(SS_USERITEM),
    WREN_STYLE(SS_SIMPLE),
    WREN_STYLE(SS_LEFTNOWORDWRAP),
    WREN_STYLE(SS_OWNERDRAW),
    WREN_STYLE(SS_BITMAP),
    WREN_STYLE(SS_ENHMETAFILE),
    WREN_STYLE(SS_ETCHEDHORZ),
    WREN_STYLE(SS_ETCHEDVERT),
    WREN_STYLE(SS_ETCHEDFRAME),
    WREN_STYLE(SS_TYPEMASK),
    WREN_STYLE(SS_REALSIZECONTROL),
    WREN_STYLE(SS_NOPREFIX),
    WREN_STYLE(SS_NOTIFY),
    WREN_STYLE(SS_CENTERIMAGE),
    WREN_STYLE(SS_RIGHTJUST),
    WREN_STYLE(SS_REALSIZEIMAGE),
    WREN_STYLE(SS_SUNKEN),
    WREN_STYLE(SS_EDITCONTROL),
    WREN_STYLE(SS_ENDELLIPSIS),
    WREN_STYLE(SS_PATHELLIPSIS),
    WREN_STYLE(SS_WORDELLIPSIS),
    WREN_STYLE(SS_ELLIPSISMASK),
    WREN_STYLE(ES_LEFT),
    WREN_STYLE(ES_CENTER),
    WREN_STYLE(ES_RIGHT),
    WREN_STYLE(ES_MULTILINE),
    WREN_STYLE(ES_UPPERCASE),
    WREN_STYLE(ES_LOWERCASE),
    WREN_STYLE(ES_PASSWORD),
    WREN_STYLE(ES_AUTOVSCROLL),
    WREN_STYLE(ES_AUTOHSCROLL),
    WREN_STYLE(ES_NOHIDESEL),
    WREN_STYLE(ES_OEMCONVERT),
    WREN_STYLE(ES_READONLY),
    WREN_STYLE(ES_WANTRETURN),
    WREN_STYLE(ES_NUMBER),
    WREN_STYLE(LBS_NOTIFY),
    WREN_STYLE(LBS_SORT),
    WREN_STYLE(LBS_NOREDRAW),
    WREN_STYLE(LBS_MULTIPLESEL),
    WREN_STYLE(LBS_OWNERDRAWFIXED),
    WREN_STYLE(LBS_OWNERDRAWVARIABLE),
    WREN_STYLE(LBS_HASSTRINGS),
    WREN_STYLE(LBS_USETABSTOPS),
    WREN_STYLE(LBS_NOINTEGRALHEIGHT),
    WREN_STYLE(LBS_MULTICOLUMN),
    WREN_STYLE(LBS_WANTKEYBOARDINPUT),
    WREN_STYLE(LBS_EXTENDEDSEL),
    WREN_STYLE(LBS_DISABLENOSCROLL),
    WREN_STYLE(LBS_NODATA),
    WREN_STYLE(LBS_NOSEL),
    WREN_STYLE(LBS_COMBOBOX),
    WREN_STYLE(CBS_SIMPLE),
    WREN_STYLE(CBS_DROPDOWN),
    WREN_STYLE(CBS_DROPDOWNLIST),
    WREN_STYLE(CBS_OWNERDRAWFIXED),
    WREN_STYLE(CBS_OWNERDRAWVARIABLE),
    WREN_STYLE(CBS_AUTOHSCROLL),
    WREN_STYLE(CBS_OEMCONVERT),
    WREN_STYLE(CBS_SORT),
    WREN_STYLE(CBS_HASSTRINGS),
    WREN_STYLE(CBS_NOINTEGRALHEIGHT),
    WREN_STYLE(CBS_DISABLENOSCROLL),
    WREN_STYLE(CBS_UPPERCASE),
    WREN_STYLE(CBS_LOWERCASE),
    WREN_STYLE(SBS_HORZ),
    WREN_STYLE(SBS_VERT),
    WREN_STYLE(SBS_TOPALIGN),
    WREN_STYLE(SBS_LEFTALIGN),
    WREN_STYLE(SBS_BOTTOMALIGN),
    WREN_STYLE(SBS_RIGHTALIGN),
    WREN_STYLE(SBS_SIZEBOX),
    WREN_STYLE(SBS_SIZEGRIP),
    WREN_STYLE(TCS_SCROLLOPPOSITE),
    WREN_STYLE(TCS_BOTTOM),
    WREN_STYLE(TCS_RIGHT),
    WREN_STYLE(TCS_MULTISELECT),
    WREN_STYLE(TCS_FLATBUTTONS),
    WREN_STYLE(TCS_FORCEICONLEFT),
    WREN_STYLE(TCS_FORCELABELLEFT),
    WREN_STYLE(TCS_HOTTRACK),
    WREN_STYLE(TCS_VERTICAL),
    WREN_STYLE(TCS_TABS),
    WREN_STYLE(TCS_BUTTONS),
    WREN_STYLE(TCS_SINGLELINE),
    WREN_STYLE(TCS_MULTILINE),
    WREN_STYLE(TCS_RIGHTJUSTIFY),
    WREN_STYLE(TCS_FIXEDWIDTH),
    WREN_STYLE(TCS_RAGGEDRIGHT),
    WREN_STYLE(TCS_FOCUSONBUTTONDOWN),
    WREN_STYLE(TCS_OWNERDRAWFIXED),
    WREN_STYLE(TCS_TOOLTIPS),
    WREN_STYLE(TCS_FOCUSNEVER),
    WREN_STYLE(HDS_HORZ),
    WREN_STYLE(HDS_BUTTONS),
    WREN_STYLE(HDS_HOTTRACK),
    WREN_STYLE(HDS_HIDDEN),
    WREN_STYLE(HDS_DRAGDROP),
    WREN_STYLE(HDS_FULLDRAG),
    WREN_STYLE(HDS_FLAT),
    WREN_STYLE(LVS_ICON),
    WREN_STYLE(LVS_REPORT),
    WREN_STYLE(LVS_SMALLICON),
    WREN_STYLE(LVS_LIST),
    WREN_STYLE(LVS_TYPEMASK),
    WREN_STYLE(LVS_SINGLESEL),
    WREN_STYLE(LVS_SHOWSELALWAYS),
    WREN_STYLE(LVS_SORTASCENDING),
    WREN_STYLE(LVS_SORTDESCENDING),
    WREN_STYLE(LVS_SHAREIMAGELISTS),
    WREN_STYLE(LVS_NOLABELWRAP),
    WREN_STYLE(LVS_AUTOARRANGE),
    WREN_STYLE(LVS_EDITLABELS),
    WREN_STYLE(LVS_OWNERDRAWFIXED),
    WREN_STYLE(LVS_ALIGNTOP),
    WREN_STYLE(LVS_ALIGNLEFT),
    WREN_STYLE(LVS_OWNERDATA),
    WREN_STYLE(LVS_NOSCROLL),
    WREN_STYLE(LVS_NOCOLUMNHEADER),
    WREN_STYLE(LVS_NOSORTHEADER),
    WREN_STYLE(TTS_ALWAYSTIP),
    WREN_STYLE(TTS_NOPREFIX),
    WREN_STYLE(TTS_NOANIMATE),
    WREN_STYLE(TTS_NOFADE),
    WREN_STYLE(TTS_BALLOON),
    WREN_STYLE(TTS_CLOSE),
};
#undef WREN_STYLE

// The result is a view into the caller's characters, so it must not outlive them. Text of nothing
// but white space comes back empty. The casts to unsigned char are needed because isspace is
// undefined for negative char values, which bytes of UTF-8 text can be.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// Resolves one trimmed term, without its NOT. *value is written only on success and *error only on
// failure.
bool Term(std::string_view term, DWORD* value, std::string* error)
{
    // Reached by a blank expression part, as in "WS_CHILD |" or "WS_CHILD | | WS_GROUP": a stray
    // bar is refused, not skipped.
    if (term.empty()) {
        *error = "empty term";
        return false;
    }
    // Only a leading digit makes a term a number, so "-1" and "+1" are looked up as names and
    // refused.
    if (std::isdigit(static_cast<unsigned char>(term.front()))) {
        // strtoul needs a terminated string, which a view into the middle of the expression is
        // not.
        const std::string text(term);
        char* end = nullptr;
        // Base 0 takes the base from the prefix: "0x10" is 16, "16" is 16, and "010" is octal, so
        // 8.
        const unsigned long number = std::strtoul(text.c_str(), &end, 0);
        // Text left after the number refuses terms such as "12abc", and also "08", where the octal
        // reading stops before the 8.
        if (*end != '\0' || number > 0xFFFFFFFFul) {
            *error = "bad number \"" + text + "\"";
            return false;
        }
        *value = static_cast<DWORD>(number);
        return true;
    }
    for (const StyleName& style : kStyleNames) {
        // The whole name must match, in the same case: "ws_child" and "WS_CHILDREN" are both
        // unknown.
        if (term == style.name) {
            *value = style.value;
            return true;
        }
    }
    *error = "unknown style \"" + std::string(term) + "\"";
    return false;
}

}  // namespace

bool ParseStyle(const std::string& expression, DWORD* value, std::string* error)
{
    // Added and removed bits are kept apart so that the order of terms does not matter: "NOT
    // WS_VISIBLE | WS_VISIBLE" and its reverse both end without WS_VISIBLE. With WS_CHILD |
    // WS_VISIBLE (0x50000000) in *value, "WS_TABSTOP | NOT WS_VISIBLE" gathers 0x00010000 to set
    // and 0x10000000 to clear, and yields 0x40010000.
    DWORD set = 0;
    DWORD cleared = 0;
    std::string_view rest = expression;
    if (Trimmed(rest).empty()) {
        *value = 0;
        return true;
    }
    while (true) {
        const std::size_t bar = rest.find('|');
        // When no bar is left, find gives npos and substr takes the whole remainder, so the last
        // term needs no case of its own.
        std::string_view term = Trimmed(rest.substr(0, bar));
        bool negated = false;
        // The blank is part of the prefix, so a bare "NOT" falls through to the lookup and is
        // reported as an unknown style. What follows is trimmed again, which allows several
        // blanks, and may be a number as well as a name.
        if (term.starts_with("NOT ")) {
            negated = true;
            term = Trimmed(term.substr(4));
        }
        DWORD bits = 0;
        // Leaving here keeps *value as the caller passed it, since the gathered bits are stored
        // only after the loop.
        if (!Term(term, &bits, error)) {
            return false;
        }
        (negated ? cleared : set) |= bits;
        if (bar == std::string_view::npos) {
            break;
        }
        // A bar at the very end leaves an empty rest, which the next round reports as an empty
        // term.
        rest = rest.substr(bar + 1);
    }
    // NOT takes a style away from the defaults the caller adds (*value holds them).
    *value = (*value | set) & ~cleared;
    return true;
}

}  // namespace wren::rc
