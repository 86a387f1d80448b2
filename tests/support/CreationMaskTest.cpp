#include "support/CreationMask.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace kelvamor {
namespace {

// The mask read at start-up (from /proc/self/status) is the one umask reports; reading it changed
// nothing.
TEST(CreationMask, IsTheProcessUmaskReadAtStartUp) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(CreationMask(), mask);
    EXPECT_EQ(CreationMask(), mask);
}

} // namespace
} // namespace kelvamor
