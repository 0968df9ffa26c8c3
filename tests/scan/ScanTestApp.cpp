// The worker hands its results to the main thread's event loop, so the tests need an
// application object; gtest_main provides main(), this registers one for the whole run.
#include "tests/support/TestCoreApp.h"

#include <gtest/gtest.h>

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestCoreApp(); }
};

[[maybe_unused]] ::testing::Environment* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
