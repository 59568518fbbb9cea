/*
 * Forks the program with its standard error sent to a temporary file, which can be read while the
 * child runs and is removed by the destructor. wait_exit polls without blocking and records that
 * the child was reaped, so that the destructor neither kills nor waits for it again.
 */
#include "display_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace kettlebay::testing {

DisplayProcess::DisplayProcess(const std::string& executable, const std::string& directory,
                               const std::vector<std::string>& unset) {
  char error_template[] = "/tmp/kettlebay-stderr-XXXXXX";
  const int error_fd = mkstemp(error_template);
  error_file_ = error_template;
  pid_ = fork();
  if (pid_ == 0) {
    dup2(error_fd, STDERR_FILENO);
    for (const std::string& name : unset) unsetenv(name.c_str());
    if (chdir(directory.c_str()) == 0) execl(executable.c_str(), executable.c_str(), nullptr);
    // Reached only if chdir or execl failed; _exit skips the exit handlers and stdio buffers
    // copied from the test process.
    _exit(127);
  }
  close(error_fd);
}

DisplayProcess::~DisplayProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(error_file_.c_str());
}

void DisplayProcess::signal(int number) { kill(pid_, number); }

std::optional<int> DisplayProcess::wait_exit(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  // Once reaped, a later call skips the loop and answers from the stored status.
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

std::string DisplayProcess::standard_error() const {
  std::ifstream in(error_file_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kettlebay::testing
