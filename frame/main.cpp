// wren-frame: registers the DTM's libraries and lists what is registered.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* command = argc > 1 ? argv[1] : "list";
    if (std::strcmp(command, "register") == 0 || std::strcmp(command, "list") == 0) {
        std::printf("%s: nothing registered yet\n", command);
        return 0;
    }
    std::fprintf(stderr, "usage: wren-frame register|list\n");
    return 2;
}
