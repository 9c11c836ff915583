#pragma once
// Runs quendarix-cli as a program, in a folder of its own: settings, archive, cache and home
// point there, so nothing touches the user's files.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qr::test {

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

class CliRunner {
public:
    CliRunner() {
        char pattern[] = "/tmp/qr-cli-XXXXXX";
        root_ = ::mkdtemp(pattern);
        std::filesystem::create_directories(root_ + "/out");
    }
    ~CliRunner() { std::filesystem::remove_all(root_); }
    CliRunner(const CliRunner&) = delete;
    CliRunner& operator=(const CliRunner&) = delete;

    // The program runs under the test's own locale instead of C.UTF-8 (a LC_ALL the test has
    // is passed on in any case).
    bool inheritLocale = false;

    const std::string& root() const { return root_; }
    std::string out() const { return root_ + "/out/"; }
    std::string config() const { return root_ + "/config/QuendarixReader/QuendarixReader.ini"; }
    std::string archive() const { return root_ + "/data/QuendarixReader/downloads/"; }
    std::string tileCache() const { return root_ + "/cache/QuendarixReader/tiles/"; }

    // inChild runs in the child right before the program starts, after its standard streams
    // are set: only calls that are safe after fork (dup2, setsid, ioctl, alarm, umask).
    CliResult run(const std::vector<std::string>& args,
                  const std::function<void()>& inChild = {}) const {
        return wait(start(args, 0, QR_CLI, inChild));
    }

    // Another program of the build, in the same surroundings.
    CliResult runProgram(const std::string& program, const std::vector<std::string>& args) const {
        return wait(start(args, 0, program));
    }

    // Starts the program and returns its process id; its standard error can be read while
    // it runs (errSoFar). fileSizeLimit > 0: no file it writes may grow beyond that many
    // bytes (a full disk, also for root).
    pid_t start(const std::vector<std::string>& args, long fileSizeLimit = 0,
                const std::string& program = QR_CLI,
                const std::function<void()>& inChild = {}) const {
        std::vector<std::string> command{program};
        command.insert(command.end(), args.begin(), args.end());
        return startCommand(command, root_ + "/.stdout", root_ + "/.stderr", fileSizeLimit,
                            inChild);
    }

    // Starts a program (command[0], a path; the others its arguments) in this folder's
    // environment, its output going to the two files, and returns at once.
    pid_t startCommand(const std::vector<std::string>& command, const std::string& outPath,
                       const std::string& errPath, long fileSizeLimit = 0,
                       const std::function<void()>& inChild = {}) const {
        // Everything the child needs is made before fork: a test may run threads (the
        // simulator), and the child only calls what is safe after fork.
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + root_ + "/config",
                                     "XDG_DATA_HOME=" + root_ + "/data",
                                     "XDG_CACHE_HOME=" + root_ + "/cache", "HOME=" + root_};
        if (!inheritLocale) env.push_back("LANG=C.UTF-8");
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("XDG_DATA_HOME=") &&
                !entry.starts_with("XDG_CACHE_HOME=") && !entry.starts_with("HOME=") &&
                (inheritLocale || !entry.starts_with("LANG=")))
                env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = command;
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        // What an earlier run said is gone before this one starts.
        ::unlink(outPath.c_str());
        ::unlink(errPath.c_str());
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (fileSizeLimit > 0) {
                ::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG
                const rlimit limit{static_cast<rlim_t>(fileSizeLimit),
                                   static_cast<rlim_t>(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int in = ::open("/dev/null", O_RDONLY);
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::dup2(in, 0);
            if (inChild) inChild();
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        return pid;
    }

    // Waits for a program that start began.
    CliResult wait(pid_t pid) const { return finish(pid, root_ + "/.stdout", root_ + "/.stderr"); }

    // Waits for a program startCommand began and reads what it wrote.
    static CliResult finish(pid_t pid, const std::string& outPath, const std::string& errPath) {
        CliResult result;
        int status = 0;
        ::waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = read(outPath);
        result.err = read(errPath);
        return result;
    }

    std::string errSoFar() const { return read(root_ + "/.stderr"); }

    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The files of the download archive, by name (none when there is no archive yet).
    std::vector<std::string> archiveFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& e : std::filesystem::directory_iterator(archive(), error))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The .igc files of the output folder, by name.
    std::vector<std::string> igcFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string root_;
};

}  // namespace qr::test
