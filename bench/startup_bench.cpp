// startup_bench: the time from exec to the first presented frame, for the floor of this machine
// (window_floor: an empty window with a GL context) and for one or more builds of the game,
// run in turn (floor, game A, game B, floor, game A, ...) so that every program sees the same
// load. Each game run starts the main menu (or the scene the game arguments name) with a
// warm shader cache: one unmeasured run of each program goes first.
//
// Prints per program the median with the fastest and slowest run (wall time from exec, and the
// CPU time all its threads had used by then), and for the games the
// median of each part of their own `Start-up:` log line. Figures only: nothing is asserted.
//
//   startup_bench --floor PATH [--runs N] [--cores LIST] GAME... [-- GAME ARGUMENTS...]
//
// Run it under an X server (tests/support/with_xvfb.sh). --cores pins every program to those
// CPUs and gives Mesa's software rasteriser as many threads.
#include <sched.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "launch.h"

namespace {

struct Options {
  std::string floor, cores;
  std::vector<std::string> games, gameArgs;
  long runs = 7;
};

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "startup_bench: " << why
            << "\nusage: startup_bench --floor PATH [--runs N] [--cores LIST] GAME... "
               "[-- GAME ARGUMENTS...]\n";
  std::exit(2);
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(a + " needs a value");
      return argv[++i];
    };
    if (a == "--") {
      for (++i; i < argc; ++i) o.gameArgs.push_back(argv[i]);
      break;
    }
    if (a == "--floor") {
      o.floor = value();
    } else if (a == "--runs") {
      const std::string v = value();
      char* end = nullptr;
      o.runs = std::strtol(v.c_str(), &end, 10);
      if (v.empty() || *end || o.runs < 1) usage("--runs needs a positive whole number");
    } else if (a == "--cores") {
      o.cores = value();
    } else if (a.rfind("--", 0) == 0) {
      usage("unknown option '" + a + "'");
    } else {
      o.games.push_back(a);
    }
  }
  if (o.floor.empty()) usage("--floor is required");
  if (o.games.empty()) usage("name at least one game");
  return o;
}

struct Run {
  double firstFrameMs = 0;
  double cpuMs = 0;  // the process's CPU time (all its threads) when it presented the frame
  std::vector<std::pair<std::string, double>> parts;  // the game's own breakdown, ms, in order
};

// The parts of a game's "Start-up: first frame N ms after exec: N before ..., ... N" line, by
// their words.
std::vector<std::pair<std::string, double>> startupParts(const std::string& logFile) {
  std::ifstream in(logFile);
  std::string line;
  std::vector<std::pair<std::string, double>> parts;
  while (std::getline(in, line)) {
    const auto at = line.find("Start-up: first frame ");
    if (at == std::string::npos) continue;
    const auto colon = line.find("exec: ", at);
    if (colon == std::string::npos) break;
    std::string rest = line.substr(colon + 6);
    // "N words, words N, ...": each part has one number; the rest names it.
    std::stringstream items(rest);
    std::string item;
    while (std::getline(items, item, ',')) {
      const auto digit = item.find_first_of("0123456789");
      if (digit == std::string::npos) continue;
      auto end = item.find_first_not_of("0123456789", digit);
      if (end == std::string::npos) end = item.size();
      const double ms = std::stod(item.substr(digit, end - digit));
      std::string words;
      std::stringstream in(item.substr(0, digit) + " " + item.substr(end));
      for (std::string w; in >> w;) words += (words.empty() ? "" : " ") + w;
      parts.emplace_back(words, ms);
    }
    break;
  }
  return parts;
}

bool runOnce(const Options& o, const std::string& program, bool isGame, const std::string& dir,
             Run& out) {
  const std::string script = dir + "/start.fcs", log = dir + "/frames.log",
                    gameLog = dir + "/game.log";
  std::remove(log.c_str());
  std::vector<std::string> args{program};
  if (isGame) {
    std::ofstream(script) << "frames 1\n";
    args.insert(args.end(), {"--script", script, "--data-dir", dir + "/data"});
    args.insert(args.end(), o.gameArgs.begin(), o.gameArgs.end());
  }
  const long long start = bench::nowNs();
  const pid_t pid = bench::launchPinned(args, o.cores, log, gameLog, "startup_bench");
  if (pid < 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "startup_bench: " << program << " exited with status " << WEXITSTATUS(status)
              << "; its log: " << gameLog << "\n";
    return false;
  }
  std::ifstream in(log);
  long long wall = 0, cpu = 0;
  if (!(in >> wall >> cpu)) {
    std::cerr << "startup_bench: " << program << " presented no frame\n";
    return false;
  }
  out.firstFrameMs = static_cast<double>(wall - start) / 1e6;
  out.cpuMs = static_cast<double>(cpu) / 1e6;
  if (isGame) out.parts = startupParts(gameLog);
  return true;
}

std::string spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  char b[64];
  std::snprintf(b, sizeof b, "%.0f (%.0f-%.0f)", v[v.size() / 2], v.front(), v.back());
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  char tmpl[] = "/tmp/startup_bench.XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("startup_bench: mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;
  std::vector<std::string> programs{o.floor};
  programs.insert(programs.end(), o.games.begin(), o.games.end());
  std::vector<std::vector<Run>> runs(programs.size());
  for (long r = -1; r < o.runs; ++r)  // run -1 warms the caches and is not counted
    for (size_t p = 0; p < programs.size(); ++p) {
      Run run;
      if (!runOnce(o, programs[p], p > 0, dir, run)) return 1;
      if (r >= 0) runs[p].push_back(run);
    }
  const std::string pinned = o.cores.empty() ? "" : ", cores " + o.cores;
  std::printf(
      "startup_bench: exec to the first presented frame, ms, median (min-max) of %ld "
      "interleaved runs%s\n",
      o.runs, pinned.c_str());
  for (size_t p = 0; p < programs.size(); ++p) {
    std::vector<double> first, cpu;
    for (const Run& r : runs[p]) first.push_back(r.firstFrameMs), cpu.push_back(r.cpuMs);
    const std::string label = (p == 0 ? "floor " : "game ") + programs[p] + ":";
    std::printf("  %-44s %s, CPU %s\n", label.c_str(), spread(first).c_str(), spread(cpu).c_str());
    if (p == 0) continue;
    // The game's own breakdown, part by part, in the order its line gives them.
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> parts;
    for (const Run& r : runs[p])
      for (const auto& [what, ms] : r.parts) {
        if (!parts.count(what)) order.push_back(what);
        parts[what].push_back(ms);
      }
    for (const std::string& what : order)
      std::printf("      %-60s %s\n", what.c_str(), spread(parts[what]).c_str());
  }
  const std::string cleanup = "rm -rf '" + dir + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
