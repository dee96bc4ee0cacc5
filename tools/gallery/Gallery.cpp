// wren-gallery <library> <folder>: renders every dialog template (RT_DIALOG) of a library to
// "<folder>/dialog-<name>.png", as the dialog manager creates it with its dialog-init strings, ActiveX
// sites left empty. A template that cannot be created is reported and makes the program fail.

#include "platform/dialogs/DialogTemplate.h"
#include "platform/gdi/SystemLook.h"
#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/WindowImage.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kHostClass[] = L"WrenGalleryHost";

// Returning TRUE for WM_INITDIALOG leaves the initial focus to the dialog manager; FALSE for every
// other message asks for default handling.
INT_PTR CALLBACK GalleryProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Enumeration callback: list carries the address of the vector that main passes in, so the cast
// here must match the one made there.
BOOL CALLBACK CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list)
{
    // An integer id arrives as a small number in the pointer itself and must not be read as a
    // string. Id 101 becomes "#101", a form FindResourceW and CreateDialogParamW also accept, so
    // Render handles both kinds of name alike.
    reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(
        IS_INTRESOURCE(name) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name)) : std::wstring(name));
    return TRUE;
}

// Renders one template; false when it cannot be created.
bool Render(HMODULE module, const std::wstring& name, const std::filesystem::path& folder)
{
    HRSRC resource = FindResourceW(module, name.c_str(), RT_DIALOG);
    wren::DialogTemplateInfo info;
    std::wstring error;
    // The null test comes first so that nothing is loaded or measured through a missing resource
    // handle.
    if (resource == nullptr || !wren::ParseDialogTemplate(LockResource(LoadResource(module, resource)),
                                                          SizeofResource(module, resource), &info, &error)) {
        std::cerr << "dialog " << wren::utf8::FromWide(name) << ": " << wren::utf8::FromWide(error) << "\n";
        return false;
    }
    // A child template gets a frame of its own to live in.
    HWND host = nullptr;
    // For templates without WS_CHILD host stays null, which later also tells the cleanup that
    // there is no frame to destroy.
    if (info.style & WS_CHILD) {
        const SIZE size = wren::DialogTemplateSizeInPixels(info);
        host = CreateWindowExW(0, kHostClass, L"", WS_POPUP | WS_VISIBLE, 0, 0, size.cx, size.cy, nullptr, nullptr,
                               nullptr, nullptr);
    }
    HWND dialog = CreateDialogParamW(module, name.c_str(), host, GalleryProc, 0);
    if (dialog == nullptr) {
        std::cerr << "dialog " << wren::utf8::FromWide(name) << " cannot be created (error " << GetLastError()
                  << "): " << wren::utf8::FromWide(wren::LastResourceFailure()) << "\n";
        if (host != nullptr) DestroyWindow(host);
        return false;
    }
    // The init strings go in before the window is shown and drawn, so that list and combo box
    // contents appear in the picture.
    wren::ApplyDialogInit(dialog, module, name.c_str());
    ShowWindow(dialog, SW_SHOWNA);
    // Lets queued messages, painting among them, be handled before the picture is taken.
    wren::PumpPendingMessages();
    // Drops the "#" of an integer id: "#101" gives "dialog-101.png".
    std::string file = wren::utf8::FromWide(name[0] == L'#' ? name.substr(1) : name);
    const auto path = folder / ("dialog-" + file + ".png");
    const bool written = wren::RenderWindowToPng(dialog, path.string());
    std::cout << (written ? path.string() : "cannot write " + path.string()) << "\n";
    DestroyWindow(dialog);
    if (host != nullptr) DestroyWindow(host);
    wren::PumpPendingMessages();
    // A picture that could not be written counts as a failure too, not only a dialog that could
    // not be created.
    return written;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: wren-gallery <library> <folder>\n";
        return 2;
    }
    const std::wstring library = wren::utf8::ToWide(argv[1]);
    HMODULE module = LoadLibraryW(library.c_str());
    if (module == nullptr) {
        std::cerr << argv[1] << ": cannot be loaded\n";
        return 1;
    }
    const std::filesystem::path folder(argv[2]);
    std::filesystem::create_directories(folder);
    WNDCLASSEXW host{};
    host.cbSize = sizeof host;
    host.lpfnWndProc = DefWindowProcW;
    // A class background may be a system colour index plus one; the offset keeps index 0 distinct
    // from a null brush.
    host.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    host.lpszClassName = kHostClass;
    RegisterClassExW(&host);
    std::vector<std::wstring> names;
    if (!EnumResourceNamesW(module, RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&names))) {
        std::cerr << argv[1] << " has no dialog templates\n";
        return 0;
    }
    bool ok = true;
    for (const std::wstring& name : names) {
        // Render stands left of && so that the remaining templates are still rendered after one
        // has failed.
        ok = Render(module, name, folder) && ok;
    }
    return ok ? 0 : 1;
}
