// The worker hands its results to the main thread's event loop, so the tests need an
// application object; gtest_main provides main(), this registers one for the whole run.
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_scan";
        static char* argv[] = {name, nullptr};
        FApp = new QCoreApplication(argc, argv);
    }
    void TearDown() override { delete FApp; }

private:
    QCoreApplication* FApp = nullptr;
};

[[maybe_unused]] ::testing::Environment* const appEnvironment =
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);

} // namespace
