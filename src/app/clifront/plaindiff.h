// zemra-cli diff without Qt, for the runs it can answer exactly as the full
// command in the module does.
#pragma once

namespace zemra::clifront {

// Runs `zemra-cli diff` with the arguments after "diff" and returns its
// exit code, or -1, before anything is written, for a run left to the full
// command: a usage error or --help, --ignore-case (case folding follows
// the locale's rules), an argument that is not UTF-8, a file that is not a
// regular file or cannot be read, text this reading does not take (see
// ToUtf8Text) and any trouble in the comparison. A failed write of the
// output is reported here.
int RunPlainDiff(int argc, char **argv);

} // namespace zemra::clifront
