#pragma once
// The apartment of a test program's main thread: COM refuses a thread that has not called
// CoInitialize(Ex), so a test program enters its main thread once for all its tests, as a
// program's own main does. One line in one source of the program:
//
//   WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);  // or COINIT_MULTITHREADED
//
// Tests that need another apartment on the main thread use threads of their own.

#include "platform/apartment/Apartment.h"

#include <gtest/gtest.h>

namespace wren::test {

class MainApartment : public ::testing::Environment {
public:
    explicit MainApartment(DWORD mode) : m_mode(mode) {}
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, m_mode), S_OK); }
    void TearDown() override { CoUninitialize(); }

private:
    const DWORD m_mode;
};

}  // namespace wren::test

#define WREN_TEST_MAIN_APARTMENT(mode)                       \
    inline ::testing::Environment* const wrenMainApartment = \
        ::testing::AddGlobalTestEnvironment(new ::wren::test::MainApartment(mode))
