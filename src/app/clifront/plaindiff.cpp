// The diff command on UTF-8 bytes: options, reading, the engine and the
// output, with the standard library and the C library alone.
#include "plaindiff.h"

#include "compare/diff.h"
#include "plaintext/utf8lines.h"
#include "plaintext/utf8text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zemra::clifront {

namespace {

using namespace zemra::compare;
using namespace zemra::plaintext;

constexpr int kHandOver = -1;
// Exit codes as diff has them.
enum { DiffSame = 0, DiffDiffer = 1, DiffTrouble = 2 };

// Closes the descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Opens a regular file; false for anything else or a failure.
bool openRegular(const char *name, Fd &f)
{
    f.fd = ::open(name, O_RDONLY | O_CLOEXEC);
    struct stat st;
    return f.fd >= 0 && ::fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode);
}

// All bytes of the file, read rather than mapped (a mapped file cut short
// meanwhile kills the process); nothing on a read error.
std::optional<std::string> readAll(int fd)
{
    // Room for the size the file has now and one byte more, so that the
    // end shows without growing the buffer.
    struct stat st;
    std::string bytes(::fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) + 1 : 1, '\0');
    size_t len = 0;
    for (;;) {
        if (len == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + len, bytes.size() - len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        len += size_t(n);
    }
    bytes.resize(len);
    return bytes;
}

// Buffered output to standard output; the first failed write ends it.
class Out
{
public:
    Out() : FBuf(new char[kSize]) {}

    void text(std::string_view s)
    {
        if (s.size() > kSize - FLen) {
            flush();
            if (s.size() > kSize) {
                write(s.data(), s.size());
                return;
            }
        }
        std::memcpy(FBuf.get() + FLen, s.data(), s.size());
        FLen += s.size();
    }
    void ch(char c)
    {
        if (FLen == kSize)
            flush();
        FBuf[FLen++] = c;
    }
    void number(int n)
    {
        char digits[12];
        const char *end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        text(std::string_view(digits, size_t(end - digits)));
    }
    // False when some output could not be written, with the reason in error().
    bool flush()
    {
        write(FBuf.get(), FLen);
        FLen = 0;
        return FOk;
    }
    const std::string &error() const { return FError; }

private:
    static constexpr size_t kSize = 1 << 20;
    void write(const char *p, size_t n)
    {
        if (n == 0 || !FOk)
            return;
        errno = 0;
        if (std::fwrite(p, 1, n, stdout) != n || std::fflush(stdout) != 0) {
            const int error = errno;
            // The system's message in the user's language, as the full
            // command gives it (only this message needs the locale).
            std::setlocale(LC_CTYPE, "");
            std::setlocale(LC_MESSAGES, "");
            FError = error ? std::strerror(error) : "the output could not be written";
            std::clearerr(stdout);
            FOk = false;
        }
    }

    std::unique_ptr<char[]> FBuf;
    size_t FLen = 0;
    bool FOk = true;
    std::string FError;
};

} // namespace

int RunPlainDiff(int argc, char **argv)
{
    bool ignoreBlanks = false, stats = false, minimal = false, optionsDone = false;
    std::vector<const char *> files;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        // The full command sees its arguments decoded from UTF-8.
        if (!IsUtf8(a))
            return kHandOver;
        if (optionsDone || a.substr(0, 2) != "--")
            files.push_back(argv[i]);
        else if (a == "--ignore-blanks")
            ignoreBlanks = true;
        else if (a == "--stats")
            stats = true;
        else if (a == "--minimal")
            minimal = true;
        else if (a == "--")
            optionsDone = true;
        else
            return kHandOver;
    }
    if (files.size() != 2)
        return kHandOver;

    // Both opened before either is read: a pipe read here could not be read again by the full command.
    Fd f1, f2;
    if (!openRegular(files[0], f1) || !openRegular(files[1], f2))
        return kHandOver;
    std::optional<std::string> bytes1 = readAll(f1.fd), bytes2 = readAll(f2.fd);
    if (!bytes1 || !bytes2 || !ToUtf8Text(*bytes1) || !ToUtf8Text(*bytes2))
        return kHandOver;
    const Utf8Lines text1(std::move(*bytes1)), text2(std::move(*bytes2));
    if (text1.Count() > INT_MAX / 2 || text2.Count() > INT_MAX / 2)
        return kHandOver;
    const int n1 = int(text1.Count()), n2 = int(text2.Count());

    Utf8LineClasses classes(ignoreBlanks, size_t(std::max(n1, n2)));
    std::vector<int32_t> c1(static_cast<size_t>(n1)), c2(static_cast<size_t>(n2));
    classes.AddAll(text1, c1.data());
    classes.AddAll(text2, c2.data());

    TDiff diff;
    diff.SetMinimal(minimal);
    try {
        if (!diff.Execute(c1.data(), c2.data(), n1, n2))
            return kHandOver;
    } catch (const std::exception &) {
        return kHandOver;
    }
    const TDiffStats &st = diff.DiffStats();
    const bool same = st.adds == 0 && st.deletes == 0 && st.modifies == 0;

    Out out;
    if (stats) {
        char line[96];
        const int k = std::snprintf(line, sizeof line, "matches %d adds %d deletes %d modifies %d\n", st.matches,
                                    st.adds, st.deletes, st.modifies);
        out.text(std::string_view(line, size_t(k)));
    } else {
        static const char kMarks[] = {' ', '+', '-', '~'};
        for (const TCompareRec &r : diff.CompareList()) {
            out.ch(kMarks[r.Kind]);
            out.ch('\t');
            if (r.Kind != ckAdd)
                out.number(r.oldIndex1 + 1);
            out.ch('\t');
            if (r.Kind != ckDelete)
                out.number(r.oldIndex2 + 1);
            out.ch('\t');
            out.text(r.Kind == ckAdd ? text2.Line(size_t(r.oldIndex2)) : text1.Line(size_t(r.oldIndex1)));
            if (r.Kind == ckModify) {
                out.ch('\t');
                out.text(text2.Line(size_t(r.oldIndex2)));
            }
            out.ch('\n');
        }
    }
    if (!out.flush()) {
        std::fprintf(stderr, "zemra-cli diff: cannot write the output: %s\n", out.error().c_str());
        std::fflush(stderr);
        return DiffTrouble;
    }
    return same ? DiffSame : DiffDiffer;
}

} // namespace zemra::clifront
