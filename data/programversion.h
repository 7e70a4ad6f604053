#pragma once

#include <cstdio>
#include <cstring>

// The version every program of Fabrion Kx reports (home page, "--version") and the package
// carries: the CMake project version, compiled in as KX_VERSION_STRING.
namespace kx {

inline const char *programVersion()
{
    return KX_VERSION_STRING;
}

// "PROGRAM --version" (as the first argument): prints "PROGRAM VERSION" and returns true; the
// caller then exits with 0. Needs no application object, so it works without a display.
inline bool printVersionIfAsked(int argc, char **argv, const char *program)
{
    if (argc < 2 || std::strcmp(argv[1], "--version") != 0)
        return false;
    std::printf("%s %s\n", program, programVersion());
    std::fflush(stdout);
    return true;
}

} // namespace kx
