#pragma once
// What the frame's tests share: C files closed when they go (the consoles the frame writes to),
// and a fixture with the DTM's libraries registered.

#include "frame/FrameCommands.h"
#include "frame/OpenCommand.h"

#include "platform/mfc/PropertySheetRecords.h"
#include "platform/tests/TempRegistry.h"
#include "platform/text/Utf8.h"
#include "platform/threading/Clock.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wren::test {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to the file so far.
inline std::string Contents(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
    return text;
}

// The DTM's libraries of the build registered in a registry of the test's own, a folder of the
// test's own and a console file the frame's commands write to.
class RegisteredFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The frame's run waits for the simulated device on the clock WREN_CLOCK_SPEED asks for, as
        // a wren-frame process does.
        const ClockSpeedRequest speed = ClockSpeedFromEnvironment();
        ASSERT_EQ(speed.error, "");
        if (speed.speed > 1.0) clock.emplace(speed.speed);
        ASSERT_EQ(frame::RunCommand({"register", WREN_LIBRARY_DIR}, sink.get(), sink.get()), frame::kExitOk)
            << Output();
    }

    // What the frame wrote, for the failure message.
    std::string Output() { return Contents(sink.get()); }

    std::optional<FastClockForTesting> clock;
    TempRegistry registry;
    TempFolder folder;
    File sink{std::tmpfile()};
};

// What a whole-page image showed, seen in the grown window before it was drawn.
struct WholePageLook {
    SIZE client{0, 0};                   // the frame's window's client area: the image
    int lowest = 0;                      // the lowest bottom of a control (below) in that client area
    std::vector<std::string> scrolling;  // "class id" of each shown window with a scroll bar
    std::vector<std::string> cut;        // "class id" of each control of the sheet's page shown or of
                                         // the sheet (tabs, buttons) that a window around it cuts
};

// Takes the look of every whole-page image of the run (SetWholePageProbeForTesting) while it lives.
class WholePageLooks {
public:
    WholePageLooks()
    {
        frame::SetWholePageProbeForTesting([this](HWND root) { looks.push_back(Look(root)); });
    }
    ~WholePageLooks() { frame::SetWholePageProbeForTesting(nullptr); }
    WholePageLooks(const WholePageLooks&) = delete;
    WholePageLooks& operator=(const WholePageLooks&) = delete;

    std::vector<WholePageLook> looks;

private:
    static std::string Named(HWND window)
    {
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        return utf8::FromWide(name) + " " + std::to_string(GetDlgCtrlID(window));
    }

    static WholePageLook Look(HWND root)
    {
        WholePageLook look;
        RECT client{};
        GetClientRect(root, &client);
        look.client = {client.right, client.bottom};
        std::vector<HWND> all;
        EnumChildWindows(
            root,
            [](HWND child, LPARAM data) -> BOOL {
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
        // The controls of the sheet's page shown and the sheet's own (its tabs, its buttons).
        HWND sheet = nullptr;
        for (const HWND w : all) {
            if (IsWindowVisible(w) && (static_cast<DWORD>(GetWindowLongW(w, GWL_STYLE)) & (WS_VSCROLL | WS_HSCROLL))) {
                look.scrolling.push_back(Named(w));
            }
            const HWND parent = GetParent(w);
            if (reinterpret_cast<HWND>(SendMessageW(parent, PSM_GETTABCONTROL, 0, 0)) == w) sheet = parent;
        }
        const auto page =
            sheet != nullptr ? reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)) : nullptr;
        for (const HWND w : all) {
            if (!IsWindowVisible(w) || sheet == nullptr || (GetParent(w) != page && GetParent(w) != sheet)) continue;
            RECT place{};
            GetWindowRect(w, &place);
            for (HWND around = GetParent(w); around != nullptr; around = GetParent(around)) {
                RECT area{};
                GetClientRect(around, &area);
                MapWindowPoints(around, nullptr, reinterpret_cast<POINT*>(&area), 2);
                RECT shown{};
                if (!IntersectRect(&shown, &place, &area) || !EqualRect(&shown, &place)) {
                    look.cut.push_back(Named(w));
                    break;
                }
                if (around == root) break;
            }
            MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&place), 2);
            look.lowest = std::max(look.lowest, static_cast<int>(place.bottom));
        }
        return look;
    }
};

}  // namespace wren::test
