// zemra-cli: compares plain files itself (diff starts without Qt) and loads
// the module with all commands for every other run.
#include "plaindiff.h"

#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using CliMainFn = int (*)(int argc, char **argv);

// The module beside the program, as the secret store module is found.
std::string modulePath()
{
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string program = n > 0 ? std::string(exe, size_t(n)) : std::string();
    return program.substr(0, program.rfind('/') + 1) + ZEMRA_CLI_MODULE;
}

int runModule(int argc, char **argv)
{
    // The user's language for the system's messages (the module's commands
    // set it again).
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    const std::string path = modulePath();
    // Bound lazily, as a program's libraries are: binding all of Qt's and
    // its libraries' functions up front would double the start-up.
    void *handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    const auto run = handle ? reinterpret_cast<CliMainFn>(::dlsym(handle, "zemra_cli_main")) : nullptr;
    if (!run) {
        const char *why = ::dlerror();
        std::fprintf(stderr, "zemra-cli: the command module \"%s\" cannot be loaded: %s\n", path.c_str(),
                     why ? why : "no entry point");
        // diff's exit code for trouble; 1 is "the files differ" there.
        const bool diff = argc > 1 && std::strcmp(argv[1], "diff") == 0;
        return diff ? 2 : 1;
    }
    return run(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    // A closed pipe is a write error with its own message, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::strcmp(argv[1], "diff") == 0) {
        const int exit = zemra::clifront::RunPlainDiff(argc - 2, argv + 2);
        if (exit >= 0)
            return exit;
    }
    return runModule(argc, argv);
}
