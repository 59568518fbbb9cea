// Starts a display program once and measures it from outside, as a user's
// machine sees it: time from exec to the first card painted (its header seen
// on the screen), to the link being open (the simulator's log says so), the
// memory of the program and every process it started at a given time after
// exec (proportional set size, resident set size, anonymous memory), and
// their CPU use while idle with the cards ticking, with the X server's apart
// (what it spends drawing for them). Prints one line per figure, then one
// line per thread of the idle window: its CPU and how often it was put on a
// core (most of those are wake-ups), each a second, from the scheduler's own
// counts (/proc/PID/task/TID/schedstat), so that what wakes between ticks is
// named.
//
//   display_bench --dir DIR [--log SIMULATOR_LOG] [--memory-at S] [--idle S]
//                 -- PROGRAM [ARGS...]
//
// Each program runs alone on its own X display, so the screen is the
// program's window; a browser need not name its window as the others do.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "x11_window.h"

namespace {

using namespace kettlebay::testing;
using Clock = std::chrono::steady_clock;

// Pixels of a card header's colour (#3b4460) near the screen's top-left
// corner, where the first card is: a browser places its window and may draw a
// bar of its own above the page. Only that corner is read, so that looking
// costs the programs measured little of the machine.
int card_header_pixels(Display* display) {
  XImage* image =
      XGetImage(display, DefaultRootWindow(display), 0, 0, 520, 200, AllPlanes, ZPixmap);
  if (!image) return 0;
  int count = 0;
  for (int y = 0; y < image->height; ++y)
    for (int x = 0; x < image->width; ++x)
      if ((XGetPixel(image, x, y) & 0xFFFFFF) == 0x3b4460) ++count;
  XDestroyImage(image);
  return count;
}

double since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The fields of /proc/PID/stat after the command name: state, parent, ...
// (field 3 of proc(5) first); empty when the process is gone.
std::vector<std::string> stat_fields(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const size_t close = line.rfind(')');
  std::vector<std::string> fields;
  if (close == std::string::npos) return fields;
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

// The process and all its descendants.
std::vector<int> process_tree(int root) {
  std::vector<int> tree{root};
  for (size_t i = 0; i < tree.size(); ++i) {
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      const std::vector<std::string> fields = stat_fields(pid);
      if (fields.size() > 1 && std::atoi(fields[1].c_str()) == tree[i]) tree.push_back(pid);
    }
    closedir(proc);
  }
  return tree;
}

struct Memory {
  long pss = 0, rss = 0, anonymous = 0;  // KiB
};

Memory memory_kib(const std::vector<int>& tree) {
  Memory total;
  for (int pid : tree) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    long value;
    while (rollup >> key) {
      if (key == "Pss:" && rollup >> value) total.pss += value;
      if (key == "Rss:" && rollup >> value) total.rss += value;
      if (key == "Anonymous:" && rollup >> value) total.anonymous += value;
      rollup.ignore(1 << 20, '\n');
    }
  }
  return total;
}

// User and system CPU ticks of the whole tree (fields 14 and 15 of proc(5)).
long cpu_ticks(const std::vector<int>& tree) {
  long total = 0;
  for (int pid : tree) {
    const std::vector<std::string> fields = stat_fields(pid);
    if (fields.size() > 12) total += std::atol(fields[11].c_str()) + std::atol(fields[12].c_str());
  }
  return total;
}

// The X server of this display (the program's own is not counted): the
// Xvfb process whose arguments name $DISPLAY; 0 if there is none.
int x_server_pid() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return 0;
  DIR* proc = opendir("/proc");
  int found = 0;
  while (dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
    if (args.size() > 1 && args[0].find("Xvfb") != std::string::npos && args[1] == display)
      found = pid;
  }
  closedir(proc);
  return found;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// CPU time and times put on a core, per thread, summed by a name that says
// which process and which thread: "host", "web", "network", "x" or the
// process's own name, then the thread's name, "main" for the process's first
// thread, "unnamed" for one that kept the process's name (the engine's
// allocator starts its scavenger without a name). "ended" sums a process's
// threads that have ended: the process's CPU time less its live threads'
// (the engine's audio output runs threads of its own only while a sound's
// context runs).
struct ThreadCounts {
  double cpu_ns = 0, slices = 0;
};

std::string process_label(int pid, int program, int x_server, const std::string& name) {
  if (pid == program) return "host";
  if (pid == x_server) return "x";
  if (name == "WebKitWebProces") return "web";
  if (name == "WebKitNetworkPr") return "network";
  return name;
}

std::map<std::string, ThreadCounts> thread_counts(const std::vector<int>& pids, int program,
                                                  int x_server) {
  std::map<std::string, ThreadCounts> counts;
  for (int pid : pids) {
    const std::string root = "/proc/" + std::to_string(pid);
    std::string process_name = read_text(root + "/comm");
    if (!process_name.empty()) process_name.pop_back();
    const std::string process = process_label(pid, program, x_server, process_name);
    DIR* tasks = opendir((root + "/task").c_str());
    if (!tasks) continue;
    double live_ns = 0;
    while (dirent* entry = readdir(tasks)) {
      const int tid = std::atoi(entry->d_name);
      if (tid <= 0) continue;
      const std::string task = root + "/task/" + entry->d_name;
      std::string name = read_text(task + "/comm");
      if (!name.empty()) name.pop_back();
      if (tid == pid)
        name = "main";
      else if (name == process_name)
        name = "unnamed";
      std::istringstream schedstat(read_text(task + "/schedstat"));
      double run_ns = 0, wait_ns = 0, slices = 0;
      if (!(schedstat >> run_ns >> wait_ns >> slices)) continue;
      ThreadCounts& sum = counts[process + "/" + name];
      sum.cpu_ns += run_ns;
      sum.slices += slices;
      live_ns += run_ns;
    }
    closedir(tasks);
    counts[process + "/ended"].cpu_ns += cpu_ticks({pid}) * 1e9 / sysconf(_SC_CLK_TCK) - live_ns;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = ".", log;
  int memory_at_s = 30, idle_s = 60;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    if (flag == "--dir")
      dir = value;
    else if (flag == "--log")
      log = value;
    else if (flag == "--memory-at")
      memory_at_s = std::atoi(value);
    else if (flag == "--idle")
      idle_s = std::atoi(value);
  }
  std::vector<std::string> command(argv + i + 1, argv + argc);
  X11 x11;
  if (command.empty() || !x11.display()) {
    std::fprintf(stderr,
                 "usage: display_bench --dir DIR [--log FILE] [--memory-at S] [--idle S] "
                 "-- PROGRAM [ARGS...]\n");
    return 2;
  }

  const size_t log_start = log.empty() ? 0 : read_text(log).size();
  const auto start = Clock::now();
  Process program(command, dir);
  double first_card = -1, link_open = -1;
  while (since(start) < 60000 && (first_card < 0 || (!log.empty() && link_open < 0))) {
    if (first_card < 0 && card_header_pixels(x11.display()) > 2000) first_card = since(start);
    if (!log.empty() && link_open < 0 &&
        read_text(log).find("display connected", log_start) != std::string::npos)
      link_open = since(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }

  const double wait_ms = memory_at_s * 1000.0 - since(start);
  if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(long(wait_ms)));
  const std::vector<int> tree = process_tree(program.pid());
  const Memory memory = memory_kib(tree);
  const int x_server = x_server_pid();
  std::vector<int> measured = tree;
  if (x_server) measured.push_back(x_server);
  const auto threads_before = thread_counts(measured, program.pid(), x_server);
  const long ticks_before = cpu_ticks(tree), x_before = x_server ? cpu_ticks({x_server}) : 0;
  std::this_thread::sleep_for(std::chrono::seconds(idle_s));
  const long ticks_after = cpu_ticks(process_tree(program.pid()));
  const auto threads_after = thread_counts(measured, program.pid(), x_server);
  const long x_after = x_server ? cpu_ticks({x_server}) : 0;
  const auto percent = [&](long ticks) {
    return idle_s > 0 ? 100.0 * ticks / sysconf(_SC_CLK_TCK) / idle_s : 0;
  };
  const double cpu_percent = percent(ticks_after - ticks_before);
  const double x_percent = percent(x_after - x_before);

  std::printf(
      "first_card_ms %.0f\nlink_open_ms %.0f\npss_mib %.1f\nrss_mib %.1f\nanon_mib %.1f\n"
      "idle_cpu_percent %.2f\nidle_x_server_cpu_percent %.2f\nidle_cpu_with_x_server_percent %.2f\n"
      "processes %zu\n",
      first_card, link_open, memory.pss / 1024.0, memory.rss / 1024.0, memory.anonymous / 1024.0,
      cpu_percent, x_percent, cpu_percent + x_percent, tree.size());
  // Threads that ran in the window, with milliseconds of CPU and times on a
  // core, each a second.
  for (const auto& [name, after] : threads_after) {
    const auto before = threads_before.find(name);
    const ThreadCounts start = before == threads_before.end() ? ThreadCounts{} : before->second;
    const double slices = (after.slices - start.slices) / idle_s;
    const double cpu_ms = (after.cpu_ns - start.cpu_ns) / 1e6 / idle_s;
    // The ended threads' share is known to the clock tick's 10 ms only.
    if (slices > 0 || cpu_ms >= 0.1)
      std::printf("thread %s %.3f %.2f\n", name.c_str(), cpu_ms, slices);
  }
  return 0;
}
