#pragma once
// A program started by a test, with its input, output and error streams on pipes, for the
// tests that need several processes on one company.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kesh::test {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();  // kills the program when it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its output (without the newline), or nothing when the output ended or
    // `limit` passed first.
    std::optional<std::string> readLine(std::chrono::seconds limit = std::chrono::seconds(60));
    // Reads its error stream until it holds `text` (true) or `limit` passes or it ends.
    bool waitForErrorText(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(60));
    // Closes its input (a program waiting for the end of its input goes on).
    void closeInput();
    // Sends a signal now.
    void signal(int sig);
    // Waits for its end (killing it after `limit`) and gives the exit status, or -1 when it
    // ended by a signal or was killed. Reads the rest of its output and error streams.
    int wait(std::chrono::seconds limit = std::chrono::seconds(120));
    const std::string& errorText() const { return err_; }
    const std::string& outputText() const { return out_; }
    pid_t pid() const { return pid_; }

private:
    void drain(int fd, std::string& into, bool untilEnd);
    pid_t pid_ = -1;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    std::string out_, err_, pending_;
    bool ended_ = false;
    int status_ = -1;
};

} // namespace kesh::test
