#pragma once
// What the fuzz targets share: reading a fuzz input piece by piece, the invariant check that stops
// the run with a report, and the process set-up every target needs.
//
// A target is one file with LLVMFuzzerTestOneInput; it calls fuzz::SetUpProcess from
// LLVMFuzzerInitialize (or lets FUZZ_TARGET_SETUP do it) and checks what it expects with
// FUZZ_CHECK, which prints the failed condition and aborts so that libFuzzer keeps the input.

#include "platform/automation/ComVariant.h"
#include "platform/automation/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;

// Reads the input front to back; past the end every read gives zeros or empty pieces.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_position >= m_size; }
    std::size_t Remaining() const { return m_size - m_position; }

    std::uint8_t Byte();
    std::uint16_t Word();
    std::uint32_t Dword();
    bool Flag() { return (Byte() & 1) != 0; }
    // One of count choices (count > 0).
    std::size_t Pick(std::size_t count) { return Byte() % count; }

    // Up to count bytes.
    Bytes Take(std::size_t count);
    // size bytes into target; zeros past the end of the input.
    void Fill(void* target, std::size_t size);
    // Bytes up to the next separator byte (not included) or the end.
    std::string_view Until(char separator);
    // Everything not read yet.
    std::string_view Rest();

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

// UTF-8 (malformed sequences become U+FFFD) to wide text and back.
std::wstring Wide(std::string_view utf8);
std::string Narrow(std::wstring_view text);
// A readable form of a few bytes or of a variant, for reports.
std::string Hex(const void* data, std::size_t size);
std::string Describe(const VARIANT& value);

// Writes text (UTF-8) to the file $WREN_FUZZ_DUMP names, when it names one: for replaying an
// input whose report shows only part of a long text.
void DumpIfAsked(std::wstring_view text);

// Where two texts first differ, with some text around it from each.
std::string Difference(std::wstring_view a, std::wstring_view b);

// True when both variants have the same type and the same value; texts compare by their
// characters, reals by their bits (so NaN equals NaN), arrays element by element.
bool SameVariant(const VARIANT& a, const VARIANT& b);

// Sets up the process once: a registry file of the process's own in a temporary folder, the
// thread in the multi-threaded apartment, the platform's reports of bad formats silenced.
void SetUpProcess();

// True when the text does not load only because it uses a prefix it does not declare. The classes
// add "fdt:" names as the DOM's createElement and createAttribute do (as written, bound by the
// declarations in scope): a text given to Parse that lacks the template's xmlns:fdt makes them
// build such a document. That is the DOM's contract, so it is not reported here.
bool UsesUndeclaredPrefix(const std::wstring& text);

[[noreturn]] void Fail(const char* file, int line, const char* condition, const std::string& detail);

}  // namespace fuzz

#define FUZZ_CHECK(condition, detail)                                           \
    do {                                                                        \
        if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition, detail); \
    } while (false)

#define FUZZ_TARGET_SETUP                              \
    extern "C" int LLVMFuzzerInitialize(int*, char***) \
    {                                                  \
        ::fuzz::SetUpProcess();                        \
        return 0;                                      \
    }
