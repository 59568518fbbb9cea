// A program of the project started as a user starts it: in a folder of its
// choice, in a process of its own, with its output kept for the test to read.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kettlebay::testing {

class Process {
 public:
  // Starts `argv` (the program first) in `directory`; `unset` names
  // environment variables removed for the child (DISPLAY, to start the
  // display with no display). Standard output and error go to one file.
  Process(const std::vector<std::string>& argv, const std::string& directory,
          const std::vector<std::string>& unset = {});
  ~Process();  // kills the process, and every process it started, if they still run
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int number);
  // The exit status once the process has ended within `timeout_ms`; nothing
  // when it still runs or was killed by a signal.
  std::optional<int> wait_exit(int timeout_ms);
  std::string output() const;

 private:
  pid_t pid_ = -1;
  std::string output_file_;
  bool reaped_ = false;
  int raw_status_ = 0;
};

}  // namespace kettlebay::testing
