// frame_bench: starts the game in a window, as a player would, and reports
//   - the time from process start to the first presented frame,
//   - the mean, 99th percentile and worst frame time over a fixed span of frames,
//   - the CPU time per frame (every thread of the process, the GL driver's included),
//   - the peak resident memory.
// It measures the real `fourcorners` binary from outside: the game appends a timestamp line
// per presented frame to $FOURCORNERS_FRAME_LOG, and the peak memory comes from the kernel's
// accounting of the finished child. Frames run back to back (scripted runs have vsync off)
// with a fixed 1/60 s of game time each. Prints figures; asserts nothing.
//
//   frame_bench --game PATH [--frames N] [--warmup N] [--runs N] [--cores 0,1]
//               [--prelude SCRIPT] [--label TEXT] -- GAME ARGUMENTS...
//
// --cores pins the game to those CPUs and gives Mesa's software rasteriser as many threads,
// which stands in for a machine with that many cores. --prelude is a console script run
// before the measured frames (choose a level, start an animation); its commands must not
// run frames beyond the first.
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "launch.h"

namespace {

struct Options {
  std::string game, prelude, label = "run", cores;
  long frames = 600, warmup = 60, runs = 3;
  std::vector<std::string> gameArgs;
};

[[noreturn]] void usage(const std::string& why) {
  std::cerr << "frame_bench: " << why
            << "\nusage: frame_bench --game PATH [--frames N] [--warmup N] [--runs N] "
               "[--cores LIST] [--prelude SCRIPT] [--label TEXT] -- GAME ARGUMENTS...\n";
  std::exit(2);
}

long number(const std::string& v, const char* flag) {
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || *end || n < 1) usage(std::string(flag) + " needs a positive whole number");
  return n;
}

Options parse(int argc, char** argv) {
  Options o;
  int i = 1;
  auto value = [&](const char* flag) -> std::string {
    if (i + 1 >= argc) usage(std::string(flag) + " needs a value");
    return argv[++i];
  };
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      for (++i; i < argc; ++i) o.gameArgs.push_back(argv[i]);
      break;
    }
    if (a == "--game")
      o.game = value("--game");
    else if (a == "--frames")
      o.frames = number(value("--frames"), "--frames");
    else if (a == "--warmup")
      o.warmup = number(value("--warmup"), "--warmup");
    else if (a == "--runs")
      o.runs = number(value("--runs"), "--runs");
    else if (a == "--cores")
      o.cores = value("--cores");
    else if (a == "--prelude")
      o.prelude = value("--prelude");
    else if (a == "--label")
      o.label = value("--label");
    else
      usage("unknown option '" + a + "'");
  }
  if (o.game.empty()) usage("--game is required");
  return o;
}

struct Run {
  double firstFrameMs = 0, meanMs = 0, p99Ms = 0, worstMs = 0, cpuMs = 0, peakMiB = 0;
  long frames = 0;
  std::string quality;  // the render quality the run ended on, as the game logged it
};

// The quality named by the game's last "Render quality" log line, else its window line's.
std::string lastQuality(const std::string& logFile) {
  std::ifstream in(logFile);
  std::string line, quality = "?";
  while (std::getline(in, line)) {
    if (auto at = line.find("Render quality auto: "); at != std::string::npos)
      quality = "auto, settled on " + line.substr(at + 21, line.find(" (", at + 21) - at - 21);
    else if (auto q = line.find("(quality ");
             q != std::string::npos && line.find("Window: ") != std::string::npos)
      quality = line.substr(q + 9, line.find(')', q) - q - 9);
  }
  return quality;
}

bool runOnce(const Options& o, const std::string& dir, Run& out) {
  const std::string script = dir + "/bench.fcs", log = dir + "/frames.log",
                    gameLog = dir + "/game.log";
  {
    std::ofstream s(script);
    if (!o.prelude.empty()) {
      std::ifstream p(o.prelude);
      if (!p) usage("--prelude " + o.prelude + " cannot be read");
      s << p.rdbuf() << "\n";
    }
    s << "frames " << (o.warmup + o.frames + 1) << "\n";
  }
  std::vector<std::string> args{o.game, "--script", script, "--data-dir", dir + "/data"};
  args.insert(args.end(), o.gameArgs.begin(), o.gameArgs.end());

  const long long start = bench::nowNs();
  const pid_t pid = bench::launchPinned(args, o.cores, log, gameLog, "frame_bench");
  if (pid < 0) return false;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "frame_bench: the game exited with status " << WEXITSTATUS(status)
              << "; its log: " << gameLog << "\n";
    return false;
  }
  std::vector<long long> wall, cpu;
  std::ifstream in(log);
  long long w, c;
  while (in >> w >> c) wall.push_back(w), cpu.push_back(c);
  const size_t needed = static_cast<size_t>(o.warmup + o.frames + 1);
  if (wall.size() < needed) {
    std::cerr << "frame_bench: the game presented " << wall.size() << " frames, expected " << needed
              << "\n";
    return false;
  }
  std::vector<double> ms;
  const size_t from = static_cast<size_t>(o.warmup);
  for (size_t i = from + 1; i <= from + static_cast<size_t>(o.frames); ++i)
    ms.push_back(static_cast<double>(wall[i] - wall[i - 1]) / 1e6);
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  double sum = 0;
  for (double v : ms) sum += v;
  out.frames = static_cast<long>(ms.size());
  out.firstFrameMs = static_cast<double>(wall[0] - start) / 1e6;
  out.meanMs = sum / static_cast<double>(ms.size());
  out.p99Ms = sorted[static_cast<size_t>(std::ceil(0.99 * static_cast<double>(sorted.size()))) - 1];
  out.worstMs = sorted.back();
  out.cpuMs = static_cast<double>(cpu[from + static_cast<size_t>(o.frames)] - cpu[from]) / 1e6 /
              static_cast<double>(o.frames);
  out.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
  out.quality = lastQuality(gameLog);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o = parse(argc, argv);
  char tmpl[] = "/tmp/frame_bench.XXXXXX";
  if (!mkdtemp(tmpl)) {
    std::perror("frame_bench: mkdtemp");
    return 1;
  }
  const std::string dir = tmpl;
  std::vector<Run> runs;
  for (long r = 0; r < o.runs; ++r) {
    Run run;
    if (!runOnce(o, dir, run)) return 1;
    std::printf(
        "%-10s run %ld: first frame %6.1f ms | frame mean %6.2f ms, p99 %6.2f ms, "
        "worst %6.2f ms | CPU %6.2f ms/frame | peak RSS %6.1f MiB | quality %s\n",
        o.label.c_str(), r + 1, run.firstFrameMs, run.meanMs, run.p99Ms, run.worstMs, run.cpuMs,
        run.peakMiB, run.quality.c_str());
    runs.push_back(run);
  }
  // Each figure as the median of the runs with the lowest and highest beside it.
  auto spread = [&](double Run::*field, const char* format) {
    std::vector<double> v;
    for (const Run& r : runs) v.push_back(r.*field);
    std::sort(v.begin(), v.end());
    char b[96];
    std::snprintf(b, sizeof b, format, v[v.size() / 2], v.front(), v.back());
    return std::string(b);
  };
  std::printf(
      "%-10s median (min-max) of %zu runs, %ld frames after %ld warm-up frames, 1280x720:\n",
      o.label.c_str(), runs.size(), o.frames, o.warmup);
  std::printf(
      "%-10s   first frame %s | frame mean %s, p99 %s | CPU %s | peak RSS %s | quality %s\n",
      o.label.c_str(), spread(&Run::firstFrameMs, "%.1f ms (%.1f-%.1f)").c_str(),
      spread(&Run::meanMs, "%.2f ms (%.2f-%.2f)").c_str(),
      spread(&Run::p99Ms, "%.2f ms (%.2f-%.2f)").c_str(),
      spread(&Run::cpuMs, "%.2f ms/frame (%.2f-%.2f)").c_str(),
      spread(&Run::peakMiB, "%.1f MiB (%.1f-%.1f)").c_str(), runs.back().quality.c_str());
  std::string cleanup = "rm -rf '" + dir + "'";
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
