// Shared pieces of the fuzz targets: a scratch folder per process, writing an input to a
// file, and a check that stops the run loudly when an invariant breaks.
//
// Each target defines LLVMFuzzerTestOneInput. The fuzz build (scripts/fuzz.sh, clang) links
// it with libFuzzer; the test build links it with replay_main.cpp, which feeds it the seed
// corpora and every crash input kept under fuzz/regressions/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {
class ClassRegistry;
}

namespace fuzz {

// A folder of this process's own under the system's temporary directory, made on first use.
const std::filesystem::path& scratch();

// Replaces `file` with the bytes of the input.
void writeInput(const std::filesystem::path& file, const uint8_t* data, size_t size);

// Aborts with `what` when `ok` is false: the fuzzer records the input as a crash.
void require(bool ok, const char* what);

// The engine's and the game's component classes, registered once for the process.
engine::ClassRegistry& gameClasses();

}  // namespace fuzz
