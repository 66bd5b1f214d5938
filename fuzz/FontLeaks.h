#pragma once
// Included once by each fuzz target that lays text out: the font library (fontconfig) keeps
// what it loads for the life of the process and frees none of it at exit, which LeakSanitizer
// reports as a leak after every clean run and turns into a false crash file. Only that library's
// allocations are left out of the leak check.

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
