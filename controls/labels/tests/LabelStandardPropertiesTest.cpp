// The standard properties the three labels forward to their inner label, as a container sets them:
// put, read back, saved and loaded again by a second control; the access key of UseMnemonic drawn
// and handed to the dialog manager; MousePointer over a button.

#include "controls/labels/DTMLaunchButton.h"
#include "controls/labels/tests/LabelsTestSupport.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/WindowImage.h"

#include <algorithm>

namespace wren::test {
namespace {

const wchar_t* const kStandardPropertyLabels[] = {
    L"DTMControlsWrenR1.DtmStaticLabel", L"DTMControlsWrenR1.DTMDataLabel", L"DTMControlsWrenR1.DTMDataLaunchLabel"};

CComPtr<IPictureDisp> IconPicture()
{
    CComPtr<IStream> stream;
    EXPECT_OK(CreateStreamOnBytes(gdi::Surface::Create(8, 8, RGB(0, 0, 255))->EncodePng(), &stream));
    CComPtr<IPictureDisp> picture;
    EXPECT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    return picture;
}

// Each standard property put on a label reads back and comes back from a save into a second label
// (the data-binding names, drag mode, help id and DDE link were not carried before; Appearance,
// OLEDropMode and RightToLeft were kept by the control instead of its label).
TEST_F(ControlHost, EachLabelsStandardPropertiesReadBackAndSurviveASave)
{
    struct Row {
        const wchar_t* name;
        CComVariant put;
    };
    const Row rows[] = {
        {L"UseMnemonic", CComVariant(false)},     {L"DataChanged", CComVariant(true)},
        {L"DataField", CComVariant(L"field")},    {L"DataMember", CComVariant(L"member")},
        {L"DragMode", CComVariant(SHORT{1})},     {L"WhatsThisHelpID", CComVariant(LONG{13})},
        {L"LinkItem", CComVariant(L"item")},      {L"LinkMode", CComVariant(SHORT{2})},
        {L"LinkTimeout", CComVariant(SHORT{80})}, {L"LinkTopic", CComVariant(L"topic")},
        {L"Appearance", CComVariant(SHORT{0})},   {L"OLEDropMode", CComVariant(SHORT{1})},
        {L"RightToLeft", CComVariant(true)},      {L"Alignment", CComVariant(SHORT{1})},
    };
    // Kept while the control lives, not saved.
    const wchar_t* const unsaved[] = {L"DataChanged"};
    for (const wchar_t* progId : kStandardPropertyLabels) {
        SCOPED_TRACE(progId);
        Host(progId);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Put(row.name, row.put);
            CComVariant read = Get(row.name);
            EXPECT_OK(read.ChangeType(row.put.vt));
            EXPECT_EQ(read, row.put);
        }
        const std::vector<BYTE> saved = Save();
        Host(progId, &saved);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            if (std::find_if(std::begin(unsaved), std::end(unsaved), [&](const wchar_t* name) {
                    return std::wstring(name) == row.name;
                }) != std::end(unsaved)) {
                continue;
            }
            CComVariant read = Get(row.name);
            EXPECT_OK(read.ChangeType(row.put.vt));
            EXPECT_EQ(read, row.put);
        }
        EXPECT_EQ(Save(), saved);
    }
}

// The properties with no key of their own keep their defaults out of a saved stream, so a stored
// label without them saves as before.
TEST_F(ControlHost, ANewLabelSavesNoneOfTheAddedKeys)
{
    for (const wchar_t* progId : kStandardPropertyLabels) {
        SCOPED_TRACE(progId);
        Host(progId);
        for (const std::wstring& key : SavedKeys()) {
            for (const wchar_t* added : {L"UseMnemonic", L"DataField", L"DataMember", L"DragMode", L"WhatsThisHelpID",
                                         L"LinkItem", L"LinkMode", L"LinkTimeout", L"LinkTopic"}) {
                EXPECT_NE(key, added);
            }
        }
        EXPECT_EQ(Get(L"LinkTimeout"), CComVariant(SHORT{50}));
        EXPECT_EQ(Get(L"UseMnemonic"), CComVariant(true));
    }
}

// The label itself is the container of its inner label, which is no control array; the drag and
// mouse icons are kept by the inner label.
TEST_F(ControlHost, ContainerIndexAndTheIconsOfEachLabel)
{
    const CComPtr<IPictureDisp> picture = IconPicture();
    for (const wchar_t* progId : kStandardPropertyLabels) {
        SCOPED_TRACE(progId);
        Host(progId);
        CComVariant self = Get(L"Container");
        ASSERT_EQ(self.vt, VT_DISPATCH);
        EXPECT_TRUE(CComPtr<IUnknown>(self.pdispVal).IsEqualObject(control));
        EXPECT_OK(driver.PutPropertyByName(L"Container", &self));
        CComVariant other(static_cast<IDispatch*>(container.p));
        EXPECT_HR(HResultFromErrorNumber(kErrInvalidPropertyValue), driver.PutPropertyByName(L"Container", &other));
        CComVariant index;
        EXPECT_HR(HResultFromErrorNumber(controls::kErrObjectNotAnArray), driver.GetPropertyByName(L"Index", &index));
        Put(L"DragIcon", CComVariant(static_cast<IDispatch*>(picture.p)));
        Put(L"MouseIcon", CComVariant(static_cast<IDispatch*>(picture.p)));
        CComVariant icon = Get(L"MouseIcon");
        EXPECT_TRUE(CComPtr<IUnknown>(icon.pdispVal).IsEqualObject(picture));
    }
}

// "&" marks the access key: drawn underlined with UseMnemonic, shown as itself without it.
TEST_F(ControlHost, UseMnemonicDrawsTheAccessKeyOrTheAmpersand)
{
    Host(L"DTMControlsWrenR1.DtmStaticLabel", nullptr, {120, 20});
    ASSERT_OK(Frame()->put_Name(CComBSTR(L"Sensor &units")));
    PumpPendingMessages();
    auto image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "static-label-mnemonic", 8, 60));
    Put(L"UseMnemonic", CComVariant(false));
    PumpPendingMessages();
    image = RenderWindow(parent, true);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(MatchesGolden(*image, "static-label-no-mnemonic", 8, 60));
}

// MousePointer on a button reaches its inner button (it was kept by the control and had no effect);
// a button with a mouse icon still saves (the icon, which a bag cannot hold, failed the whole save).
TEST_F(ControlHost, AButtonsMousePointerSetsThePointerOverItAndAMouseIconDoesNotFailItsSave)
{
    Host(L"DTMControlsWrenR1.DTMLaunchButton", nullptr, {121, 33});
    CComPtr<_DTMLaunchButton> own;
    ASSERT_OK(control->QueryInterface(IID__DTMLaunchButton, reinterpret_cast<void**>(&own)));
    HWND window = static_cast<DTMLaunchButton*>(own.p)->ButtonForTesting()->hWnd();
    Put(L"MousePointer", CComVariant(SHORT{11}));
    SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    EXPECT_EQ(Get(L"MousePointer"), CComVariant(SHORT{11}));
    const CComPtr<IPictureDisp> picture = IconPicture();
    Put(L"MouseIcon", CComVariant(static_cast<IDispatch*>(picture.p)));
    CComPtr<IPersistStreamInit> persist;
    ASSERT_OK(control->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)));
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes({}, &stream));
    EXPECT_OK(persist->Save(stream, TRUE));
}

// A mouse icon comes back from a save as the same picture, size and pixels (it was not saved: the
// property bag refused pictures).
TEST_F(ControlHost, AMouseIconIsSavedAndLoadedAsTheSamePicture)
{
    auto drawn = gdi::Surface::Create(7, 5, RGB(0, 0, 255));
    drawn->SetPixel(0, 0, RGB(255, 0, 0));
    drawn->SetPixel(6, 4, RGB(0, 255, 0));
    drawn->SetPixel(3, 2, RGB(10, 20, 30));
    CComPtr<IStream> stream;
    ASSERT_OK(CreateStreamOnBytes(drawn->EncodePng(), &stream));
    CComPtr<IPictureDisp> picture;
    ASSERT_OK(OleLoadPicture(stream, 0, FALSE, IID_IPictureDisp, reinterpret_cast<void**>(&picture)));
    for (const wchar_t* progId : {L"DTMControlsWrenR1.DtmStaticLabel", L"DTMControlsWrenR1.DTMDataLabel",
                                  L"DTMControlsWrenR1.DTMDataLaunchLabel", L"DTMControlsWrenR1.DTMLaunchButton",
                                  L"DTMControlsWrenR1.DTMFunctionButton"}) {
        SCOPED_TRACE(progId);
        Host(progId);
        const std::vector<BYTE> plain = Save();
        Put(L"MouseIcon", CComVariant(static_cast<IDispatch*>(picture.p)));
        const std::vector<BYTE> saved = Save();
        EXPECT_NE(saved, plain);
        Host(progId, &saved);
        CComVariant icon = Get(L"MouseIcon");
        ASSERT_EQ(icon.vt, VT_DISPATCH);
        ASSERT_NE(icon.pdispVal, nullptr);
        EXPECT_FALSE(CComPtr<IUnknown>(icon.pdispVal).IsEqualObject(picture)) << "a new picture";
        CComQIPtr<IPicture> loaded(icon.pdispVal);
        ASSERT_TRUE(loaded);
        const auto image = gdi::PictureSurface(loaded);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->Width(), drawn->Width());
        ASSERT_EQ(image->Height(), drawn->Height());
        for (int y = 0; y < drawn->Height(); ++y) {
            for (int x = 0; x < drawn->Width(); ++x) {
                EXPECT_EQ(image->Pixel(x, y), drawn->Pixel(x, y)) << x << "," << y;
            }
        }
        EXPECT_EQ(Save(), saved) << "saved again, the same bytes";
        // A control without a mouse icon saves none and loads none.
        Host(progId, &plain);
        CComVariant none = Get(L"MouseIcon");
        EXPECT_TRUE(none.vt == VT_EMPTY || ((none.vt == VT_DISPATCH) && none.pdispVal == nullptr));
    }
}

}  // namespace
}  // namespace wren::test
