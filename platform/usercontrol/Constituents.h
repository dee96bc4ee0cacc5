#pragma once
// The constituent controls of a user control: each one a real window of the platform, a child of
// the user control's window, made by Controls.Add and reached by name (UserControl.h).
//
// - Places and sizes are twips (kTwipsPerPixel to a pixel): the getters read the window, so a size
//   the window refuses (a combo box's height follows its font) reads as the window has it.
// - Colours are OLE colours (&H80000000 plus an index is a system colour); fonts are font objects
//   (IFontDisp), at first a copy of the user control's font.
// - Events are the user control's handlers, set as members (OnClick, OnChange, OnKeyPress...).
//   They run on the user-interface thread, inside the window message that caused them.
//   KeyPress gets the character by reference: a handler that sets it to 0 cancels the key, one
//   that changes it gives the window the new character. KeyDown likewise for the key code.
// - Click of a list (ComboBox, ListBox) follows a user's choice and every ListIndex put that
//   changes the selection; Click of a CheckBox or OptionButton every Value put that changes it.
//   Change of a TextBox follows every change of its text, by the user or by a Text put.
//
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/gdi/Picture.h"
#include "platform/ole/OleControl.h"
#include "platform/ole/OleFont.h"
#include "platform/usercontrol/Twips.h"
#include "platform/windows/WinUser.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

class UserControlBase;
class DispEventSink;
class DropCalendar;
class Frame;

// OLE colours of the system colours a control library uses most.
inline constexpr OLE_COLOR kOleButtonFace = 0x8000000F;
inline constexpr OLE_COLOR kOleButtonText = 0x80000012;
inline constexpr OLE_COLOR kOleWindow = 0x80000005;
inline constexpr OLE_COLOR kOleWindowText = 0x80000008;
inline constexpr OLE_COLOR kOleHighlight = 0x8000000D;

// Shift state of key events: kShiftMask, kCtrlMask, kAltMask.
inline constexpr SHORT kShiftMask = 1;
inline constexpr SHORT kCtrlMask = 2;
inline constexpr SHORT kAltMask = 4;

class Constituent {
public:
    Constituent(const Constituent&) = delete;
    Constituent& operator=(const Constituent&) = delete;
    virtual ~Constituent();

    const std::wstring& Name() const { return m_name; }
    // The window (null for a Timer, and once the user control's window is gone).
    HWND hWnd() const;
    UserControlBase& Parent() const { return m_parent; }

    float Left() const;
    float Top() const;
    float Width() const;
    float Height() const;
    void SetLeft(float twips);
    void SetTop(float twips);
    void SetWidth(float twips);
    void SetHeight(float twips);
    // A negative width or height keeps the current one.
    void Move(float left, float top, float width = -1, float height = -1);

    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    OLE_COLOR BackColor() const { return m_backColor; }
    void SetBackColor(OLE_COLOR color);
    OLE_COLOR ForeColor() const { return m_foreColor; }
    void SetForeColor(OLE_COLOR color);

    // The font object (a reference the caller releases); a put keeps the object given.
    HRESULT get_Font(IFontDisp** font) const;
    HRESULT putref_Font(IFontDisp* font);
    std::wstring FontName() const;
    void SetFontName(std::wstring_view name);
    float FontSize() const;  // points
    void SetFontSize(float points);
    bool FontBold() const;
    void SetFontBold(bool bold);
    bool FontItalic() const;
    void SetFontItalic(bool italic);
    bool FontUnderline() const;
    void SetFontUnderline(bool underline);
    bool FontStrikethru() const;
    void SetFontStrikethru(bool strike);

    SHORT TabIndex() const;
    void SetTabIndex(SHORT index);
    bool TabStop() const { return m_tabStop; }
    // Also the window's WS_TABSTOP, which the dialog manager's Tab order reads.
    void SetTabStop(bool tabStop);
    const std::wstring& Tag() const { return m_tag; }
    void SetTag(std::wstring_view tag) { m_tag = tag; }
    const std::wstring& ToolTipText() const { return m_toolTipText; }
    void SetToolTipText(std::wstring_view text) { m_toolTipText = text; }

    void SetFocus();
    void Refresh();
    // 0: in front of the other constituents of its layer; 1: behind them. Labels and images form
    // the lower layer.
    void ZOrder(int position = 0);

    // The frame the constituent lies in (null: the user control itself). Left and Top count from
    // the container's inside; a new container keeps them. A frame cannot contain itself or one of
    // its containers (the run-time error 380).
    Frame* Container() const { return m_container; }
    HRESULT SetContainer(Frame* frame);

    // Standard properties the runtime keeps for the control; the kinds that have a look for them
    // (Label, CheckBox) draw Appearance (0 flat, 1 3-D) and RightToLeft. MousePointer is the pointer
    // over the window: 0 the window's own, 1 to 15 the standard pointers, 99 a pointer made from
    // MouseIcon's picture (its hot spot at the centre; without a picture, the window's own).
    // CausesValidation, DataChanged, DataField, DataMember, HelpContextID, WhatsThisHelpID,
    // OLEDragMode, OLEDropMode, DragMode and DragIcon are kept only.
    SHORT Appearance() const { return m_appearance; }
    virtual void SetAppearance(SHORT appearance) { m_appearance = appearance; }
    SHORT MousePointer() const { return m_mousePointer; }
    void SetMousePointer(SHORT pointer) { m_mousePointer = pointer; }
    HRESULT get_MouseIcon(IPictureDisp** icon) const;
    void putref_MouseIcon(IPictureDisp* icon);
    bool RightToLeft() const { return m_rightToLeft; }
    virtual void SetRightToLeft(bool rightToLeft) { m_rightToLeft = rightToLeft; }
    SHORT DragMode() const { return m_dragMode; }
    void SetDragMode(SHORT mode) { m_dragMode = mode; }
    HRESULT get_DragIcon(IPictureDisp** icon) const;
    void putref_DragIcon(IPictureDisp* icon) { m_dragIcon = icon; }
    bool CausesValidation() const { return m_causesValidation; }
    void SetCausesValidation(bool causes) { m_causesValidation = causes; }
    bool DataChanged() const { return m_dataChanged; }
    void SetDataChanged(bool changed) { m_dataChanged = changed; }
    const std::wstring& DataField() const { return m_dataField; }
    void SetDataField(std::wstring_view field) { m_dataField = field; }
    const std::wstring& DataMember() const { return m_dataMember; }
    void SetDataMember(std::wstring_view member) { m_dataMember = member; }
    LONG HelpContextID() const { return m_helpContextId; }
    void SetHelpContextID(LONG id) { m_helpContextId = id; }
    LONG WhatsThisHelpID() const { return m_whatsThisHelpId; }
    void SetWhatsThisHelpID(LONG id) { m_whatsThisHelpId = id; }
    SHORT OLEDragMode() const { return m_oleDragMode; }
    void SetOLEDragMode(SHORT mode) { m_oleDragMode = mode; }
    SHORT OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(SHORT mode) { m_oleDropMode = mode; }

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<void(SHORT& KeyAscii)> OnKeyPress;
    std::function<void(SHORT& KeyCode, SHORT Shift)> OnKeyDown;
    std::function<void(SHORT& KeyCode, SHORT Shift)> OnKeyUp;

    // ---- For the user control and the kinds.
    // Whether the constituent can take the focus when the user control gets it.
    virtual bool CanTakeFocus() const;
    // WM_COMMAND code, WM_HSCROLL/WM_VSCROLL code and position, WM_TIMER: from the user control.
    virtual void CommandMessage(WORD) {}
    virtual void ScrollMessage(WORD, int) {}
    virtual void TimerMessage() {}
    // Whether the height follows the window's content (a combo box's follows its font).
    virtual bool FixedHeight() const { return false; }
    // The height in pixels the window takes when asked for `pixels` (a list of whole rows).
    virtual int FittedHeight(int pixels) const { return pixels; }
    // The brush and colours of WM_CTLCOLOR*; null: the user control's background.
    virtual HBRUSH ControlColor(HDC dc);
    // A message of the window, before the window's own procedure: true when handled (*result).
    virtual bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The window went (the user control's window is destroyed).
    void WindowGone();

protected:
    Constituent(UserControlBase& parent, std::wstring_view name);
    // Makes the window, a child of the user control's window, and subclasses it.
    HWND MakeWindow(const wchar_t* className, DWORD style, DWORD exStyle = 0, std::wstring_view text = {},
                    SIZE pixels = {100, 25});
    // Keeps a windowed constituent above the windowless ones (labels, images) of its parent.
    void PlaceAmongSiblings();
    static bool Windowless(HWND hwnd);
    // The lowest windowed sibling other than this one; HWND_TOP when there is none.
    HWND LastWindowedSibling() const;
    // Applies the font object to the window (WM_SETFONT) and refits (Label's AutoSize).
    virtual void FontChanged();
    void Redraw() const;
    std::wstring WindowText() const;
    void SetWindowTextTo(std::wstring_view text);
    HFONT FontHandle() const;
    // The control's own size by its text (Label, PictureBox); false: none.
    virtual void Fit() {}

    UserControlBase& m_parent;
    std::wstring m_name;
    HWND m_hwnd = nullptr;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_tabStop = true;
    bool m_windowless = false;  // a label or an image: drawn beneath the windowed constituents
    OLE_COLOR m_backColor = kOleButtonFace;
    OLE_COLOR m_foreColor = kOleButtonText;
    CComPtr<IFont> m_font;
    HBRUSH m_brush = nullptr;
    OLE_COLOR m_brushColor = 0;
    RECT m_place{0, 0, 100, 25};  // pixels, for a constituent without a window
    std::wstring m_tag;
    std::wstring m_toolTipText;
    Frame* m_container = nullptr;
    SHORT m_appearance = 1;
    SHORT m_mousePointer = 0;
    CComPtr<IPictureDisp> m_mouseIcon;
    HCURSOR m_mouseCursor = nullptr;  // made from m_mouseIcon when first shown
    bool m_rightToLeft = false;
    bool m_causesValidation = true;
    bool m_dataChanged = false;
    std::wstring m_dataField;
    std::wstring m_dataMember;
    LONG m_helpContextId = 0;
    LONG m_whatsThisHelpId = 0;
    SHORT m_oleDragMode = 0;
    SHORT m_oleDropMode = 0;
    SHORT m_dragMode = 0;
    CComPtr<IPictureDisp> m_dragIcon;
};

// A text that does not take the focus. Alignment 0 left, 1 right, 2 centre; BorderStyle 0 none,
// 1 fixed single; BackStyle 0 transparent, 1 opaque. AutoSize makes the label as large as its
// caption by its font's metrics (as wide as the longest line; with WordWrap, as wide as it is).
class Label : public Constituent {
public:
    Label(UserControlBase& parent, std::wstring_view name);
    std::wstring Caption() const { return WindowText(); }
    void SetCaption(std::wstring_view caption);
    SHORT Alignment() const { return m_alignment; }
    void SetAlignment(SHORT alignment);
    SHORT BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(SHORT style);
    SHORT BackStyle() const { return m_backStyle; }
    void SetBackStyle(SHORT style);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool wordWrap);
    // Appearance 0 flat, 1 3D: a fixed single border is a line, or a sunken edge.
    void SetAppearance(SHORT appearance) override;
    // Right to left: the text starts at the right, so left and right alignment trade places.
    void SetRightToLeft(bool rightToLeft) override;
    // UseMnemonic (True at first): a single "&" marks the next character as the access key, drawn
    // underlined, which a dialog takes to the control after the label; False shows the "&" itself.
    bool UseMnemonic() const { return m_useMnemonic; }
    void SetUseMnemonic(bool use);
    // The DDE link of the label (LinkMode 0 none, LinkTimeout 50 tenths of a second at first): kept
    // only, the platform has no DDE.
    const std::wstring& LinkItem() const { return m_linkItem; }
    void SetLinkItem(std::wstring_view item) { m_linkItem = item; }
    const std::wstring& LinkTopic() const { return m_linkTopic; }
    void SetLinkTopic(std::wstring_view topic) { m_linkTopic = topic; }
    SHORT LinkMode() const { return m_linkMode; }
    void SetLinkMode(SHORT mode) { m_linkMode = mode; }
    SHORT LinkTimeout() const { return m_linkTimeout; }
    void SetLinkTimeout(SHORT timeout) { m_linkTimeout = timeout; }
    bool CanTakeFocus() const override { return false; }
    HBRUSH ControlColor(HDC dc) override;
    void CommandMessage(WORD code) override;

protected:
    void Fit() override;

private:
    void Restyle();
    SHORT m_alignment = 0;
    SHORT m_borderStyle = 0;
    SHORT m_backStyle = 1;
    bool m_useMnemonic = true;
    std::wstring m_linkItem;
    std::wstring m_linkTopic;
    SHORT m_linkMode = 0;
    SHORT m_linkTimeout = 50;
    bool m_autoSize = false;
    bool m_wordWrap = false;
};

// An edit box ("Edit"). MultiLine and ScrollBars are set before the window is made (the
// constructor's arguments), as a designer fixes them. BorderStyle 1 (fixed single, at first) draws a
// sunken edge with Appearance 1 (3-D, at first) and a line with Appearance 0; BorderStyle 0 none.
// RightToLeft starts the text at the right: left and right alignment trade places. Events: KeyDown, KeyPress and KeyUp from the
// key messages (a KeyPress handler may change or cancel the character), Change after every change
// of the text, Click when the left button is released over it, GotFocus and LostFocus.
class TextBox : public Constituent {
public:
    TextBox(UserControlBase& parent, std::wstring_view name, bool multiLine = false, SHORT scrollBars = 0);
    std::wstring Text() const { return WindowText(); }
    void SetText(std::wstring_view text);
    LONG MaxLength() const { return m_maxLength; }
    void SetMaxLength(LONG length);
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked);
    bool MultiLine() const { return m_multiLine; }
    LONG SelStart() const;
    void SetSelStart(LONG start);
    LONG SelLength() const;
    void SetSelLength(LONG length);
    std::wstring SelText() const;
    void SetSelText(std::wstring_view text);
    SHORT Alignment() const { return m_alignment; }
    void SetAlignment(SHORT alignment);
    // The character shown for every character of the text (0: the text itself).
    wchar_t PasswordChar() const { return m_passwordChar; }
    void SetPasswordChar(wchar_t mask);
    SHORT BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(SHORT style);
    void SetAppearance(SHORT appearance) override;
    void SetRightToLeft(bool rightToLeft) override;

    std::function<void()> OnChange;
    void CommandMessage(WORD code) override;
    HBRUSH ControlColor(HDC dc) override;
    // Click follows the release of the left button over the box, after the caret has moved.
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    int m_changes = 0;
    bool m_multiLine;
    bool m_locked = false;
    LONG m_maxLength = 0;
    SHORT m_alignment = 0;
    SHORT m_borderStyle = 1;
    wchar_t m_passwordChar = 0;

    // Alignment, reading order and border into the window's styles.
    void Restyle();
};

// The list of a ComboBox or ListBox: items with their data, the selection as ListIndex.
class ListConstituent : public Constituent {
public:
    // index -1: at the end (or in order when Sorted); NewIndex tells where it went.
    void AddItem(std::wstring_view item, LONG index = -1);
    HRESULT RemoveItem(LONG index);
    void Clear();
    std::wstring List(LONG index) const;
    LONG ListCount() const;
    LONG ListIndex() const;
    // -1 clears the selection; an index outside the list is the run-time error 380.
    HRESULT SetListIndex(LONG index);
    LONG ItemData(LONG index) const;
    void SetItemData(LONG index, LONG data);
    LONG NewIndex() const { return m_newIndex; }
    LONG TopIndex() const;
    void SetTopIndex(LONG index);
    bool Sorted() const { return m_sorted; }
    // Whether the list shows whole rows only (a list box's height is cut to whole rows).
    bool IntegralHeight() const { return m_integralHeight; }

protected:
    ListConstituent(UserControlBase& parent, std::wstring_view name, bool combo, bool sorted);
    // Raises Click for a new selection.
    void SelectionChanged();

    bool m_combo;
    bool m_sorted;
    bool m_integralHeight = true;
    LONG m_newIndex = -1;
    LONG m_lastIndex = -1;
};

// Style 0 drop-down combo (an edit and a list), 2 drop-down list; fixed when made.
class ComboBox : public ListConstituent {
public:
    ComboBox(UserControlBase& parent, std::wstring_view name, SHORT style = 0, bool sorted = false);
    SHORT Style() const { return m_style; }
    std::wstring Text() const { return WindowText(); }
    void SetText(std::wstring_view text);
    // Kept for the control; the user's choices are not held back by it.
    bool Locked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    bool FixedHeight() const override { return true; }
    std::function<void()> OnChange;
    std::function<void()> OnDropDown;
    void CommandMessage(WORD code) override;
    HBRUSH ControlColor(HDC dc) override;

private:
    SHORT m_style;
    bool m_locked = false;
};

// IntegralHeight (fixed when made): the height is cut to whole rows, at least one, at every move
// and font change.
class ListBox : public ListConstituent {
public:
    ListBox(UserControlBase& parent, std::wstring_view name, bool sorted = false, bool integralHeight = false);
    void CommandMessage(WORD code) override;
    HBRUSH ControlColor(HDC dc) override;
    int FittedHeight(int pixels) const override;

protected:
    void FontChanged() override;
};

// Value 0 unchecked, 1 checked, 2 grayed; a click of the user toggles between 0 and 1. Style
// (fixed when made) 0 standard, 1 graphical: a button that stays pushed while checked and shows
// DownPicture then (when given), Picture otherwise. Alignment 0 puts the box left of the caption,
// 1 right of it; RightToLeft trades the sides and aligns the caption right; Appearance 0 draws a
// flat box. DisabledPicture, MaskColor and UseMaskColor are kept only.
class CheckBox : public Constituent {
public:
    CheckBox(UserControlBase& parent, std::wstring_view name, SHORT style = 0);
    std::wstring Caption() const { return WindowText(); }
    void SetCaption(std::wstring_view caption) { SetWindowTextTo(caption); }
    SHORT Value() const { return m_value; }
    HRESULT SetValue(SHORT value);
    SHORT Style() const { return m_style; }
    SHORT Alignment() const { return m_alignment; }
    void SetAlignment(SHORT alignment);
    void SetAppearance(SHORT appearance) override;
    void SetRightToLeft(bool rightToLeft) override;
    HRESULT get_Picture(IPictureDisp** picture) const;
    HRESULT putref_Picture(IPictureDisp* picture);
    HRESULT get_DownPicture(IPictureDisp** picture) const;
    HRESULT putref_DownPicture(IPictureDisp* picture);
    HRESULT get_DisabledPicture(IPictureDisp** picture) const;
    void putref_DisabledPicture(IPictureDisp* picture) { m_disabledPicture = picture; }
    OLE_COLOR MaskColor() const { return m_maskColor; }
    void SetMaskColor(OLE_COLOR color) { m_maskColor = color; }
    bool UseMaskColor() const { return m_useMaskColor; }
    void SetUseMaskColor(bool use) { m_useMaskColor = use; }
    void CommandMessage(WORD code) override;

private:
    void Restyle();
    void ShowPicture();
    SHORT m_value = 0;
    SHORT m_style;
    SHORT m_alignment = 0;
    CComPtr<IPictureDisp> m_picture;
    CComPtr<IPictureDisp> m_downPicture;
    CComPtr<IPictureDisp> m_disabledPicture;
    OLE_COLOR m_maskColor = 0x00C0C0C0;
    bool m_useMaskColor = false;
};

// Style 0 a round option, 1 graphical (a button that stays pushed while it is the chosen one, and
// shows Picture). The option buttons of a user control form one group: setting Value True clears
// the others. A user's click raises Click also when the button is the chosen one already; a Value
// put raises it only when the value changes.
class OptionButton : public Constituent {
public:
    OptionButton(UserControlBase& parent, std::wstring_view name, SHORT style = 0);
    std::wstring Caption() const { return WindowText(); }
    void SetCaption(std::wstring_view caption) { SetWindowTextTo(caption); }
    SHORT Style() const { return m_style; }
    bool Value() const { return m_value; }
    void SetValue(bool value);
    HRESULT get_Picture(IPictureDisp** picture) const;
    // Null clears the picture; a graphical button shows a bitmap picture on its face.
    HRESULT putref_Picture(IPictureDisp* picture);
    void CommandMessage(WORD code) override;

private:
    void Show(bool value);
    SHORT m_style;
    bool m_value = false;
    CComPtr<IPictureDisp> m_picture;
};

// Style 0 standard, 1 graphical (shows Picture).
class CommandButton : public Constituent {
public:
    CommandButton(UserControlBase& parent, std::wstring_view name, SHORT style = 0);
    std::wstring Caption() const { return WindowText(); }
    void SetCaption(std::wstring_view caption) { SetWindowTextTo(caption); }
    SHORT Style() const { return m_style; }
    HRESULT get_Picture(IPictureDisp** picture) const;
    HRESULT putref_Picture(IPictureDisp* picture);
    // True clicks the button.
    void SetValue(bool value);
    void CommandMessage(WORD code) override;

private:
    SHORT m_style;
    CComPtr<IPictureDisp> m_picture;
};

// A container of other constituents (their Container): the notifications and colour requests of
// the constituents inside go on to the user control, as if they lay in it. A frame that goes puts
// the constituents it holds back into the user control.
class Frame : public Constituent {
public:
    Frame(UserControlBase& parent, std::wstring_view name);
    ~Frame() override;
    std::wstring Caption() const { return WindowText(); }
    void SetCaption(std::wstring_view caption) { SetWindowTextTo(caption); }
    bool CanTakeFocus() const override { return false; }
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// A picture: Image draws it at its own size (Stretch: filling the control), PictureBox at its
// top left over its BackColor (AutoSize: the box takes the picture's size). BorderStyle 0 or 1.
// Paints into dc, the DC of window, what window's parent draws as its background beneath it: a
// transparent window erases with it.
void DrawParentBackground(HWND window, HDC dc);

class PictureConstituent : public Constituent {
public:
    HRESULT get_Picture(IPictureDisp** picture) const;
    HRESULT putref_Picture(IPictureDisp* picture);
    SHORT BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(SHORT style);
    bool CanTakeFocus() const override { return false; }
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    PictureConstituent(UserControlBase& parent, std::wstring_view name, bool box);
    // The picture's size in pixels (0, 0 without one).
    SIZE PictureSize() const;
    void Paint(HDC dc);

    bool m_box;
    bool m_stretch = false;
    bool m_autoSize = false;
    SHORT m_borderStyle;
    CComPtr<IPictureDisp> m_picture;
};

class Image : public PictureConstituent {
public:
    Image(UserControlBase& parent, std::wstring_view name);
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool stretch);

protected:
    void Fit() override;
};

class PictureBox : public PictureConstituent {
public:
    PictureBox(UserControlBase& parent, std::wstring_view name);
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool autoSize);
    // Fills the box with its BackColor.
    void Cls();

protected:
    void Fit() override;
};

// A horizontal or vertical scroll bar; Change follows every change of Value, Scroll the thumb's
// dragging.
class ScrollBar : public Constituent {
public:
    ScrollBar(UserControlBase& parent, std::wstring_view name, bool vertical = false);
    LONG Min() const { return m_min; }
    void SetMin(LONG min);
    LONG Max() const { return m_max; }
    void SetMax(LONG max);
    LONG Value() const { return m_value; }
    // A value outside Min..Max is the run-time error 380.
    HRESULT SetValue(LONG value);
    LONG SmallChange() const { return m_smallChange; }
    void SetSmallChange(LONG change) { m_smallChange = change; }
    LONG LargeChange() const { return m_largeChange; }
    void SetLargeChange(LONG change) { m_largeChange = change; }
    std::function<void()> OnChange;
    std::function<void()> OnScroll;
    void ScrollMessage(WORD code, int position) override;

private:
    void Apply();
    LONG m_min = 0;
    LONG m_max = 32767;
    LONG m_value = 0;
    LONG m_smallChange = 1;
    LONG m_largeChange = 1;
};

// A timer without a window: OnTimer every Interval milliseconds of the platform clock while
// Enabled and Interval > 0 (a window timer of the user control's window).
class Timer : public Constituent {
public:
    Timer(UserControlBase& parent, std::wstring_view name);
    ~Timer() override;
    LONG Interval() const { return m_interval; }
    void SetInterval(LONG ms);
    // Whether the timer runs (hides the window's Enabled: a timer has no window).
    bool Enabled() const { return m_timerEnabled; }
    void SetEnabled(bool enabled);
    std::function<void()> OnTimer;
    void TimerMessage() override;
    bool CanTakeFocus() const override { return false; }
    UINT_PTR TimerId() const { return m_id; }

private:
    void Restart();
    LONG m_interval = 0;
    bool m_timerEnabled = true;
    UINT_PTR m_id;
};

// A date and time picker: a box that shows Value in the Format (0 long date, 1 short date, 2 time,
// 3 CustomFormat; an empty one shows the short date). CustomFormat letters: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh (12 hours),
// H HH (24 hours), m mm, s ss, t tt; 'quoted' text. As a Windows date picker, the box edits one
// field of the shown date at a time (the selected one, highlighted while the box has the focus):
// Left and Right select the field before or after it (so does a separator typed), Up and Down step
// the field (a day, a month, an hour wraps within its field; a day the new month lacks becomes its
// last), digits type the field's number (a field takes as many digits as it shows, or fewer when
// no further digit fits; a year of four digits its four), A and P the half of the day. Each
// change raises Change; a typed number that gives no date (30 February) or a date beyond MinDate
// to MaxDate is refused with its reason, through OnRefused, and leaves the value as it was. A format
// without fields (a text shown in place of a date) steps the day. A mouse click raises Click.
// The drop-down button, F4 and Alt+Down drop the month calendar (DropCalendar.h) below the box; while
// it is down the box gives it every key, and a day chosen there becomes Value's day (its time of
// day stays) and raises Change when it differs. Keys and the calendar keep to the days from
// MinDate to MaxDate (1 January 1601 to 31 December 9999 unless set).
class DTPicker : public Constituent {
public:
    DTPicker(UserControlBase& parent, std::wstring_view name);
    ~DTPicker() override;
    DATE Value() const { return m_value; }
    void SetValue(DATE value);
    DATE MinDate() const { return m_minDate; }
    void SetMinDate(DATE date) { m_minDate = date; }
    DATE MaxDate() const { return m_maxDate; }
    void SetMaxDate(DATE date) { m_maxDate = date; }
    void DropDown();
    void CloseUp();
    bool DroppedDown() const;
    // Null until the calendar first drops.
    DropCalendar* Calendar() const { return m_calendar.get(); }
    SHORT Format() const { return m_format; }
    void SetFormat(SHORT format);
    const std::wstring& CustomFormat() const { return m_customFormat; }
    void SetCustomFormat(std::wstring_view format);
    // The text shown.
    std::wstring DisplayText() const;
    std::function<void()> OnChange;
    // A typed value the picker refused, and why.
    std::function<void(const std::wstring& reason)> OnRefused;
    bool OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // The picker's custom format applied to a date ("MM-dd-yy hh:mm:ss tt").
    static std::wstring FormatPickerDate(DATE value, std::wstring_view format);
    // The pattern the box shows its value in.
    std::wstring Pattern() const;
    // The pattern letter of the field selected (0: the format has no field).
    wchar_t SelectedField() const;

    // A run of the shown text: a field (its pattern letter and how many) or literal text (letter 0).
    struct Segment {
        std::wstring text;
        wchar_t letter = 0;
        std::size_t run = 0;
    };
    static std::vector<Segment> PickerSegments(DATE value, std::wstring_view format);

private:
    void Paint(HDC dc);
    std::vector<Segment> Segments() const;
    // Where each run of `segments` shows in the box, drawn with the box's font on `dc`.
    std::vector<RECT> SegmentRects(HDC dc, const std::vector<Segment>& segments) const;
    void SelectField(int step);
    // A click on the text: the field under x, or the nearest one before it (the first left of all).
    void SelectFieldAt(int x);
    // After a format change: the field of the same letter, else the first.
    void KeepSelectedField();
    void StepField(int step);
    void TypeDigit(wchar_t digit);
    void TypeHalfOfDay(bool afternoon);
    // Puts the field's typed digits into the value; false when they were refused.
    bool CommitTyped();
    // Sets the value to a changed date: refused with the reason when it is none or out of range.
    bool TakeFields(const SYSTEMTIME& fields, const std::wstring& typed);
    std::size_t m_field = 0;    // the selected field, counted among the fields
    wchar_t m_fieldLetter = 0;  // and its letter, kept when the format changes
    std::wstring m_typed;       // digits typed into the selected field, not taken yet
    RECT DropButtonRect() const;
    void DayChosen(DATE day);
    DATE m_value;
    DATE m_minDate = -109205;  // 1 January 1601
    DATE m_maxDate = 2958465;  // 31 December 9999
    SHORT m_format = 1;
    std::wstring m_customFormat;
    std::unique_ptr<DropCalendar> m_calendar;
    bool m_pressed = false;  // the left button went down on the box's text
};

// An ActiveX control inside the user control (another user control among them), in a host window
// of the container (AtlAxWin). Its members are reached late-bound through Object(); its events come
// to OnEvent (DISPID and arguments, as the event interface gives them).
class ActiveXConstituent : public Constituent {
public:
    ActiveXConstituent(UserControlBase& parent, std::wstring_view name);
    ~ActiveXConstituent() override;
    // Makes the control of a ProgID or "{CLSID}" in the host window.
    [[nodiscard]] HRESULT Create(std::wstring_view classId);
    CComDispatchDriver Object() const { return CComDispatchDriver(m_control.p); }
    IUnknown* Control() const { return m_control; }
    std::function<void(DISPID dispid, DISPPARAMS* params)> OnEvent;

private:
    static HRESULT Dispatch(void* owner, const IID& iid, DISPID dispid, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError);
    CComPtr<IUnknown> m_control;
    std::unique_ptr<DispEventSink> m_sink;
};

}  // namespace wren
