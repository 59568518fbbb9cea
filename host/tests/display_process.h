// The built display, started as a user starts it: from the host folder, in a
// process of its own, with its standard error kept for the test to read.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace kettlebay::testing {

class DisplayProcess {
 public:
  // Starts `executable` in `directory`; `unset` names environment variables
  // removed for the child (DISPLAY, to start it with no display).
  DisplayProcess(const std::string& executable, const std::string& directory,
                 const std::vector<std::string>& unset = {});
  ~DisplayProcess();  // kills the process if it still runs

  void signal(int number);
  // The exit status once the process has ended within `timeout_ms`; nothing
  // when it still runs or was killed by a signal.
  std::optional<int> wait_exit(int timeout_ms);
  std::string standard_error() const;

 private:
  pid_t pid_ = -1;
  std::string error_file_;
  bool reaped_ = false;
  int raw_status_ = 0;
};

}  // namespace kettlebay::testing
