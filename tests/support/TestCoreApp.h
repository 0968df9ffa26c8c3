#pragma once

#include <QCoreApplication>

// The one application object of a test program (Qt allows one a process), made on first use and
// kept for the whole run. Tests without widgets may take the core one; TestApp.h has the widget
// application.
namespace TestAppDetail {
inline int argc = 1;
inline char name[] = "zarn_test";
inline char* argv[] = {name, nullptr};
} // namespace TestAppDetail

inline void EnsureTestCoreApp()
{
    if (!QCoreApplication::instance())
        new QCoreApplication(TestAppDetail::argc, TestAppDetail::argv);
}
