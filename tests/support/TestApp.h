#pragma once

#include "tests/support/TestCoreApp.h"

#include <QApplication>

// The widget application of a test program (see TestCoreApp.h).
inline void EnsureTestApp()
{
    if (!QCoreApplication::instance())
        new QApplication(TestAppDetail::argc, TestAppDetail::argv);
}
