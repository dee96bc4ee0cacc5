/*
 * Compares two HRESULTs for equality and words the failure; the macros below hand it to
 * GoogleTest's predicate assertions.
 */
#pragma once
// HRESULT checks that print the symbolic name on failure:
//
//   EXPECT_OK(document->load(path, &loaded));
//   EXPECT_HR(E_INVALIDARG, document->load(nullptr, &loaded));

#include "platform/com/HResult.h"

#include <gtest/gtest.h>

namespace wren::test {

// GoogleTest passes the source text of both arguments before their values, so this parameter order
// is fixed.
inline ::testing::AssertionResult HrIs(const char* expectedExpr, const char* actualExpr, HRESULT expected,
                                       HRESULT actual)
{
    // The match is exact: S_FALSE (1) fails a check for S_OK (0), though both are success codes.
    if (expected == actual) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actualExpr << " is " << HResultName(actual) << ", expected " << expectedExpr
                                         << " (" << HResultName(expected) << ")";
}

}  // namespace wren::test

#define EXPECT_HR(expected, actual) EXPECT_PRED_FORMAT2(::wren::test::HrIs, expected, actual)
#define ASSERT_HR(expected, actual) ASSERT_PRED_FORMAT2(::wren::test::HrIs, expected, actual)
#define EXPECT_OK(actual) EXPECT_HR(S_OK, actual)
#define ASSERT_OK(actual) ASSERT_HR(S_OK, actual)
