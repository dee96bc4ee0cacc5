#pragma once
// What the frame's tests share: C files closed when they go (the consoles the frame writes to).

#include <cstdio>
#include <memory>

namespace wren::test {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace wren::test
