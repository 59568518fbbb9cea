#include "process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "patience.h"

namespace kettlebay::testing {

Process::Process(const std::vector<std::string>& argv, const std::string& directory,
                 const std::vector<std::string>& unset) {
  char output_template[] = "/tmp/kettlebay-output-XXXXXX";
  const int output_fd = mkstemp(output_template);
  output_file_ = output_template;
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);  // a group of its own, so that what it starts ends with it
    // Both streams share one open file and so one offset; their text interleaves instead of
    // overwriting.
    dup2(output_fd, STDOUT_FILENO);
    dup2(output_fd, STDERR_FILENO);
    for (const std::string& name : unset) unsetenv(name.c_str());
    // execv does not search PATH. If either call fails, the parent sees exit status 127.
    if (chdir(directory.c_str()) == 0) execv(args[0], args.data());
    _exit(127);
  }
  close(output_fd);
}

Process::~Process() {
  if (pid_ > 0) {
    kill(-pid_, SIGKILL);
    if (!reaped_) waitpid(pid_, nullptr, 0);
    // What it started is gone too before the test goes on: a killed process
    // holds what it has (a display's claim on its screen, a port) until its
    // exit is done, which for a large process on a loaded machine takes
    // seconds, and a screen number freed meanwhile is the next test's.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(patience_ms());
    while (kill(-pid_, 0) == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  unlink(output_file_.c_str());
}

void Process::signal(int number) { kill(pid_, number); }

std::optional<int> Process::wait_exit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!reaped_) {
    if (waitpid(pid_, &raw_status_, WNOHANG) == pid_) {
      reaped_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!WIFEXITED(raw_status_)) return std::nullopt;
  return WEXITSTATUS(raw_status_);
}

std::string Process::output() const {
  std::ifstream in(output_file_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kettlebay::testing
