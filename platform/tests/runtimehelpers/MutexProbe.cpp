// The second process of the named-mutex tests.
//   MutexProbe exists <name>   exit 0 when a mutex of that name exists, 1 when not
//   MutexProbe create <name>   exit 0 when it existed already, 1 when this created it
//   MutexProbe hold <name>     creates and owns it, prints "held", releases when stdin closes
//   MutexProbe abandon <name>  opens it, takes it and ends without releasing it

#include "platform/threading/Threading.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring Widen(const char* text)
{
    std::wstring out;
    std::mbstate_t state{};
    wchar_t c;
    std::size_t n;
    const char* p = text;
    const char* end = text + std::strlen(text);
    while (p < end && (n = std::mbrtowc(&c, p, static_cast<std::size_t>(end - p), &state)) != 0 &&
           n < static_cast<std::size_t>(-2)) {
        out += c;
        p += n;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    if (argc != 3) {
        std::fprintf(stderr, "usage: MutexProbe exists|create|hold|abandon <name>\n");
        return 2;
    }
    const std::string command = argv[1];
    const std::wstring name = Widen(argv[2]);
    if (command == "exists") {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (mutex == nullptr) {
            return GetLastError() == ERROR_FILE_NOT_FOUND ? 1 : 2;
        }
        CloseHandle(mutex);
        return 0;
    }
    if (command == "create") {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        if (mutex == nullptr) {
            return 2;
        }
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        CloseHandle(mutex);
        return existed ? 0 : 1;
    }
    if (command == "hold") {
        HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
        if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
            return 2;
        }
        std::printf("held\n");
        std::fflush(stdout);
        char line[16];
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
        }
        ReleaseMutex(mutex);
        CloseHandle(mutex);
        return 0;
    }
    if (command == "abandon") {
        HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
        if (mutex == nullptr || WaitForSingleObject(mutex, INFINITE) != WAIT_OBJECT_0) {
            return 2;
        }
        TerminateProcess(GetCurrentProcess(), 0);
    }
    return 2;
}
