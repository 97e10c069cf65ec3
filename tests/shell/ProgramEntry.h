#pragma once

// A test program that is the program too: started under the program's name from a program
// folder (PrivateProgramFolder with this test program as the program), it runs the program's
// own entry, with whatever the test installed to act and report inside it.

#include "ApplicationMain.h"
#include "Automation_Entry.h"
#include "QAxDefaultFactory.h"

#include <QCoreApplication>
#include <QTest>

#include <cstring>

namespace ProgramEntry {

inline bool isStartedAsProgram(const char* argv0)
{
    const char* name = std::strrchr(argv0, '/');
    return std::strcmp(name ? name + 1 : argv0, "zelvorin") == 0;
}

inline int run(int argc, char** argv)
{
    return Automation_Entry::run(argc, argv, createAxFactory, applicationMain);
}

// The main of such a test program: started as the program, the program's entry, with asProgram
// set for what the test installs; else the test, in an application of that kind.
template <typename Test, typename Application = QCoreApplication>
int testMain(int argc, char** argv, bool& asProgram)
{
    if (isStartedAsProgram(argv[0])) {
        asProgram = true;
        return run(argc, argv);
    }
    Application application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace ProgramEntry
