/*
 * Checks that an error type deriving from Exception, with its constructors inherited, is caught
 * through the base class with the same text in Message and what().
 */
#include "runtime/Exception.h"

#include <gtest/gtest.h>

namespace kelvamor {
namespace {

class ELayerError : public Exception {
public:
    using Exception::Exception;
};

TEST(ExceptionTest, DerivedErrorIsCaughtAsCommonExceptionWithItsMessage) {
    try {
        throw ELayerError("root storage create failed: disk full");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message, "root storage create failed: disk full");
        EXPECT_STREQ(e.what(), "root storage create failed: disk full");
    }
}

} // namespace
} // namespace kelvamor
