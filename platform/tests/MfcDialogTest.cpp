// CDialog with dialog data exchange, CDialogTemplate, CString.

#include "platform/dialogs/DialogTemplate.h"
#include "platform/tests/MfcTestSupport.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/MessageBox.h"

#include <gtest/gtest.h>

namespace {

using wren::MessageBoxScript;
using wren::mfc::DialogTemplateWriter;

// The form's control ids. The three radio buttons take 13, 14 and 15 in a row, so 16 is the first
// id free after them.
constexpr WORD kTextId = 10;
constexpr WORD kNumberId = 11;
constexpr WORD kCheckId = 12;
constexpr WORD kFirstRadioId = 13;
constexpr WORD kAfterGroupId = 16;
// No control of the template has this id, so looking it up has to fail.
constexpr WORD kMissingId = 99;

// Builds the form the dialog tests share; the style decides whether it suits a modeless or a modal
// dialog. Positions are in dialog units, not pixels.
DialogTemplateWriter FormTemplate(DWORD style)
{
    DialogTemplateWriter t(style, {0, 0, 200, 100}, L"Form", L"MS Shell Dlg", 8);
    t.AddControl(L"Edit", L"", kTextId, WS_TABSTOP, {5, 5, 80, 12});
    t.AddControl(L"Edit", L"", kNumberId, WS_TABSTOP, {5, 20, 80, 12});
    t.AddControl(L"Button", L"Check", kCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, {5, 35, 80, 12});
    // WS_GROUP starts the radio group here and the edit with WS_GROUP below ends it. DDX_Radio
    // counts buttons between those two marks, so dropping the second one would let the group run
    // on.
    t.AddControl(L"Button", L"One", kFirstRadioId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, {5, 50, 60, 12});
    t.AddControl(L"Button", L"Two", kFirstRadioId + 1, BS_AUTORADIOBUTTON, {70, 50, 60, 12});
    t.AddControl(L"Button", L"Three", kFirstRadioId + 2, BS_AUTORADIOBUTTON, {135, 50, 60, 12});
    t.AddControl(L"Edit", L"", kAfterGroupId, WS_GROUP | WS_TABSTOP, {5, 65, 80, 12});
    return t;
}

// A dialog whose public fields are both the data shown at start and the place where
// UpdateData(TRUE) stores what the controls hold. The flags must be set before the window is
// created, since they are read while it initialises.
class Form : public CDialog {
public:
    CString text = L"hello";
    int number = 42;
    int check = BST_CHECKED;
    // Zero-based position in the radio group, not an id: 2 is the button with id 13 + 2 = 15.
    int radio = 2;
    bool bindMissing = false;
    CWnd missing;
    // Lets a modal dialog end without a user, by posting OK to itself.
    bool okOnInit = false;

protected:
    // Runs in both directions: into the controls from OnInitDialog and back on UpdateData(TRUE). A
    // failing entry ends the exchange by an exception, so entries above it have already run and
    // those below have not.
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, kTextId, text);
        DDX_Text(pDX, kNumberId, number);
        DDX_Check(pDX, kCheckId, check);
        DDX_Radio(pDX, kFirstRadioId, radio);
        if (bindMissing) {
            // Throws when bindMissing is set, as the template has no control 99.
            DDX_Control(pDX, kMissingId, missing);
        }
    }
    BOOL OnInitDialog() override
    {
        const BOOL result = CDialog::OnInitDialog();
        if (okOnInit) {
            // Posted, not sent, so that OK is handled by the modal loop once initialisation is
            // over and the controls hold their data.
            PostMessage(WM_COMMAND, IDOK, 0);
        }
        return result;
    }
};

class MfcDialogTest : public wren::test::UiFixture {
protected:
    // The control classes have to exist before a template naming them is turned into windows.
    MfcDialogTest() { wren::test::EnsureTestControls(); }
    // Drops the temporary CWnd wrappers that calls such as GetDlgItem leave behind, so that none
    // is carried into the next test.
    ~MfcDialogTest() override { CWnd::DeleteTempMap(); }

    static CString ItemText(const CDialog& dialog, int id)
    {
        CString text;
        dialog.GetDlgItemText(id, text);
        return text;
    }
    static LRESULT Checked(const CDialog& dialog, int id) { return dialog.SendDlgItemMessage(id, BM_GETCHECK); }
};

TEST_F(MfcDialogTest, DataGoesIntoTheControlsAndBack)
{
    const DialogTemplateWriter t = FormTemplate(WS_POPUP | WS_CAPTION);
    Form form;
    ASSERT_TRUE(form.CreateIndirect(t.Template()));
    // OnInitDialog put the data into the controls.
    EXPECT_EQ(ItemText(form, kTextId), L"hello");
    EXPECT_EQ(ItemText(form, kNumberId), L"42");
    EXPECT_EQ(Checked(form, kCheckId), BST_CHECKED);
    EXPECT_EQ(Checked(form, kFirstRadioId + 2), BST_CHECKED);
    EXPECT_EQ(Checked(form, kFirstRadioId), BST_UNCHECKED);

    form.SetDlgItemText(kTextId, L"changed");
    // The blanks around the number are deliberate: they are accepted and the value reads as -17.
    form.SetDlgItemText(kNumberId, L" -17 ");
    form.SendDlgItemMessage(kCheckId, BM_SETCHECK, BST_UNCHECKED);
    // BM_SETCHECK changes one button and leaves the rest of its group alone, so the old choice is
    // cleared by hand before the new one is set.
    form.SendDlgItemMessage(kFirstRadioId + 2, BM_SETCHECK, BST_UNCHECKED);
    form.SendDlgItemMessage(kFirstRadioId, BM_SETCHECK, BST_CHECKED);
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.text, L"changed");
    EXPECT_EQ(form.number, -17);
    EXPECT_EQ(form.check, BST_UNCHECKED);
    EXPECT_EQ(form.radio, 0);

    // No radio button of the group checked reads as -1.
    form.SendDlgItemMessage(kFirstRadioId, BM_SETCHECK, BST_UNCHECKED);
    ASSERT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.radio, -1);
    form.DestroyWindow();
}

// A character beyond U+10FFFF was written as a pair of surrogates of some other character.
TEST(DialogTemplateWriter, CharacterBeyondUnicodeWroteAnotherCharacter)
{
    // Needs a wchar_t wider than 16 bits. U+1F600 is valid and takes two units in the template
    // (D83D DE00), while 0x110041 lies past the last code point, 0x10FFFF, and has no UTF-16 form.
    const std::wstring caption = {L'A', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0x110041), L'Z'};
    DialogTemplateWriter t(WS_POPUP, {0, 0, 50, 20}, caption, L"MS Shell Dlg", 8);
    t.AddControl(L"Static", caption, 1, 0, {0, 0, 40, 10});
    wren::DialogTemplateInfo info;
    std::wstring error;
    ASSERT_TRUE(wren::ParseDialogTemplate(t.Bytes().data(), t.Bytes().size(), &info, &error)) << error;
    // The invalid value comes back as the replacement character U+FFFD; A, Z and the valid
    // character show that its neighbours are unharmed.
    const std::wstring read = {L'A', static_cast<wchar_t>(0x1F600), L'\xFFFD', L'Z'};
    EXPECT_EQ(info.caption, read);
    ASSERT_EQ(info.items.size(), 1u);
    EXPECT_EQ(info.items[0].title, read);
}

TEST_F(MfcDialogTest, TextThatIsNoNumberIsRefusedAndTheUserTold)
{
    const DialogTemplateWriter t = FormTemplate(WS_POPUP | WS_CAPTION);
    Form form;
    ASSERT_TRUE(form.CreateIndirect(t.Template()));
    // A trailing letter, an empty text, a value above the int maximum 2147483647 and a fraction:
    // each must fail as a whole, with no leading digits taken.
    for (const wchar_t* bad : {L"12x", L"", L"99999999999", L"1.5"}) {
        SCOPED_TRACE(CString(bad).Str().size());
        // Clears the history in each round, so that the count of one below covers this text alone.
        MessageBoxScript::Reset();
        MessageBoxScript::Answer(IDOK);
        // A marker value: it must still be there after the refusal, which shows that a failed
        // exchange does not write to the field.
        form.number = 7;
        form.SetDlgItemText(kNumberId, bad);
        EXPECT_FALSE(form.UpdateData(TRUE));
        EXPECT_EQ(form.number, 7);
        ASSERT_EQ(MessageBoxScript::History().size(), 1U);
        EXPECT_EQ(MessageBoxScript::History()[0].text, L"Enter an integer.");
        EXPECT_EQ(GetFocus(), form.GetDlgItem(kNumberId)->m_hWnd);  // the user is taken to the control
    }
    form.DestroyWindow();
}

TEST_F(MfcDialogTest, ControlWithMissingIdThrowsNotSupported)
{
    const DialogTemplateWriter t = FormTemplate(WS_POPUP | WS_CAPTION);
    Form form;
    ASSERT_TRUE(form.CreateIndirect(t.Template()));
    CWnd control;
    // An exchange made by hand, outside UpdateData, so that the exception reaches this test
    // instead of being handled on the way.
    CDataExchange exchange(&form, FALSE);
    bool thrown = false;
    try {
        DDX_Control(&exchange, kMissingId, control);
    } catch (CNotSupportedException* e) {
        thrown = true;
        // MFC exceptions are thrown as pointers, and the handler that does not pass one on has to
        // release it with Delete.
        e->Delete();
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(control.m_hWnd, nullptr);

    // Binding a control that exists subclasses it once.
    CWnd edit;
    DDX_Control(&exchange, kTextId, edit);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit.m_hWnd), &edit);
    // The second call finds the wrapper already attached and must leave it so; subclassing again
    // would be an error.
    DDX_Control(&exchange, kTextId, edit);
    form.DestroyWindow();
}

TEST_F(MfcDialogTest, ModalDialogEndsWithItsResult)
{
    const DialogTemplateWriter t = FormTemplate(WS_POPUP | WS_CAPTION | DS_MODALFRAME);
    Form accepted;
    accepted.okOnInit = true;
    accepted.text = L"kept";
    ASSERT_TRUE(accepted.InitModalIndirect(t.Template()));
    // OnInitDialog posts OK, the modal loop handles it, the data is read back from the controls
    // and the loop ends with IDOK.
    EXPECT_EQ(accepted.DoModal(), IDOK);
    EXPECT_EQ(accepted.text, L"kept");
    EXPECT_EQ(accepted.m_hWnd, nullptr);

    // A dialog whose data cannot be exchanged at start tells the user and ends with -1.
    Form broken;
    broken.bindMissing = true;
    ASSERT_TRUE(broken.InitModalIndirect(t.Template()));
    // The answer is set up beforehand because the message box comes up inside DoModal.
    MessageBoxScript::Answer(IDOK);
    EXPECT_EQ(broken.DoModal(), -1);
    ASSERT_EQ(MessageBoxScript::History().size(), 1U);
    EXPECT_EQ(MessageBoxScript::History()[0].text, L"An unsupported operation was attempted.");
}

TEST(MfcDialogTemplate, SizeAndFontFromTheTemplate)
{
    const DialogTemplateWriter t = FormTemplate(WS_POPUP);
    CDialogTemplate dialogTemplate;
    ASSERT_TRUE(dialogTemplate.SetTemplate(t.Template(), static_cast<UINT>(t.Size())));
    wren::DialogTemplateInfo info;
    std::wstring error;
    ASSERT_TRUE(wren::ParseDialogTemplate(t.Template(), t.Size(), &info, &error));
    SIZE size{};
    dialogTemplate.GetSizeInPixels(&size);
    // The expected size is computed from a separate parse of the same template, so the two routes
    // check each other.
    const SIZE expected = wren::DialogTemplateSizeInPixels(info);
    EXPECT_EQ(size.cx, expected.cx);
    EXPECT_EQ(size.cy, expected.cy);
    // A horizontal dialog unit is a quarter of the average character width: 200 * 6 / 4 = 300.
    EXPECT_EQ(size.cx, 300);  // 200 units of a 6-pixel-wide font
    dialogTemplate.GetSizeInDialogUnits(&size);
    EXPECT_EQ(size.cx, 200);
    EXPECT_EQ(size.cy, 100);
    CString face;
    WORD points = 0;
    ASSERT_TRUE(dialogTemplate.GetFont(face, points));
    EXPECT_EQ(face, L"MS Shell Dlg");
    EXPECT_EQ(points, 8);

    // A template cut short is refused and leaves the object empty.
    EXPECT_FALSE(dialogTemplate.SetTemplate(t.Template(), 20));
    EXPECT_TRUE(dialogTemplate.IsEmpty());
    // size still holds 200 by 100 from above, so the zeros show that the call writes it for an
    // empty template too.
    dialogTemplate.GetSizeInPixels(&size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, 0);
}

TEST(MfcString, Operations)
{
    // One row of the table: make builds the string when the loop below reaches it, so a failure is
    // reported under the name in what.
    struct Case {
        const char* what;
        std::function<CString()> make;
        const wchar_t* expected;
    };
    const CString name(L"Wren");
    const std::vector<Case> cases = {
        {"format with a CString argument",
         [&] {
             CString s;
             s.Format(L"%s=%d", name, 5);
             return s;
         },
         L"Wren=5"},
        {"a directive without its argument is kept",
         [&] {
             CString s;
             s.Format(L"%s and %d", name);
             return s;
         },
         L"Wren and %d"},
        {"append format",
         [&] {
             CString s(L"a");
             s.AppendFormat(L"%03u", 7U);
             return s;
         },
         L"a007"},
        {"narrow text is UTF-8", [] { return CString("gr\xc3\xbc\xc3\x9f"); }, L"gr\u00fc\u00df"},
        {"mid clips to the text", [&] { return name.Mid(2, 10); }, L"en"},
        {"mid from beyond the end", [&] { return name.Mid(9); }, L""},
        {"left and right clip", [&] { return name.Left(9) + L"|" + name.Right(-1) + L"|" + name.Right(3); },
         L"Wren||ren"},
        {"replace every occurrence",
         [] {
             CString s(L"a-b-c");
             // The replacement contains the text searched for; the result a--b--c shows that
             // inserted text is not searched again.
             s.Replace(L"-", L"--");
             return s;
         },
         L"a--b--c"},
        {"trim white space",
         [] {
             CString s(L" \t x y \n");
             s.Trim();
             return s;
         },
         L"x y"},
        {"trim a set",
         [] {
             CString s(L"xxaxx");
             s.Trim(L"x");
             return s;
         },
         L"a"},
        {"tokens skip empty fields",
         [] {
             const CString s(L";a;;b;");
             CString joined;
             int at = 0;
             // Tokenize moves at past each token and sets it to -1 when none is left, so the
             // position ends the loop and not an empty token.
             for (CString token = s.Tokenize(L";", at); at != -1; token = s.Tokenize(L";", at)) {
                 joined += token + L".";
             }
             return joined;
         },
         L"a.b."},
        {"buffer released at its terminator",
         [] {
             CString s;
             wcscpy(s.GetBuffer(10), L"abc");
             // Without an argument the new length is taken from the terminator wcscpy wrote: 3,
             // not the 10 asked for.
             s.ReleaseBuffer();
             return s;
         },
         L"abc"},
        {"upper and lower",
         [] {
             CString s(L"MiX");
             // MakeUpper changes its string in place, so it works on a copy; otherwise both
             // operands would share s and the result would hang on their order.
             return CString(s).MakeUpper() + s.MakeLower();
         },
         L"MIXmix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.make(), c.expected);
    }
    EXPECT_EQ(name.Find(L'e'), 2);
    EXPECT_EQ(name.Find(L"x"), -1);
    EXPECT_EQ(name.Find(L'W', 9), -1);
    EXPECT_EQ(name.CompareNoCase(L"wREN"), 0);
    // A text that is a prefix of the other sorts before it.
    EXPECT_LT(name.CompareNoCase(L"wrens"), 0);
    bool thrown = false;
    try {
        // Valid indexes are 0 to 3; the length itself, 4, is already refused.
        static_cast<void>(name.GetAt(4));
    } catch (CInvalidArgException* e) {
        thrown = true;
        e->Delete();
    }
    EXPECT_TRUE(thrown);
}

}  // namespace
