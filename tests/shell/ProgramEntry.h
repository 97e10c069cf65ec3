#pragma once

// A test program that is the program too: started under the program's name from a program
// folder (PrivateProgramFolder with this test program as the program), it runs the program's
// own entry, with whatever the test installed to act and report inside it.

#include "ApplicationMain.h"
#include "Automation_Entry.h"
#include "QAxDefaultFactory.h"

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

} // namespace ProgramEntry
