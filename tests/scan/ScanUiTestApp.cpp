// The add/update tests build catalog trees on tree widgets, so they need a widget application
// (offscreen); the file search needs its event loop.
#include "tests/support/TestApp.h"

#include <gtest/gtest.h>

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureTestApp(); }
};

[[maybe_unused]] ::testing::Environment* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
