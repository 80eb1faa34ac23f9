/*
 * Gives the fuzz targets process-wide state built on first use, a scratch folder and a class
 * registry, plus input writing and a fatal check.
 */
#include "fuzz_support.h"

#include "engine/core/reflection.h"
#include "engine/register.h"
#include "game/register.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

const std::filesystem::path& scratch() {
  static const std::filesystem::path dir = [] {
    // The process id keeps parallel runs apart: process 4242 gets fourcorners-fuzz-4242.
    auto d =
        std::filesystem::temp_directory_path() / ("fourcorners-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(scratch(), ec);
    });
    return d;
  }();
  return dir;
}

void writeInput(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  // Truncation matters because targets reuse one path: 3 bytes written after 10 leave 3.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void require(bool ok, const char* what) {
  if (ok) return;
  // Reported before the abort, which skips exit handlers.
  std::fprintf(stderr, "fuzz: invariant broken: %s\n", what);
  std::abort();
}

engine::ClassRegistry& gameClasses() {
  static engine::ClassRegistry* registry = [] {
    // Never deleted, so it stays valid during static destruction.
    auto* r = new engine::ClassRegistry;
    engine::registerEngineClasses(*r);
    game::registerGameClasses(*r);
    return r;
  }();
  return *registry;
}

}  // namespace fuzz
