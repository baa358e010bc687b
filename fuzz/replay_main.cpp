// Runs a fuzz target once on each input file, as the fuzzer does with its
// corpus, in builds without the fuzzer: the corpus then serves as a
// regression test that the sanitizers and assertions check. A directory
// stands for the files in it, in name order. The targets' verdicts (-1 for an
// input they reject) count for nothing; only a crash fails the run.
// usage: fuzz_TARGET FILE_OR_DIRECTORY...
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>


extern "C" {
int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for the fuzzer: a target without it leaves this null.
[[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);
}

namespace {

namespace fs = std::filesystem;

// Absolute, because a target may change the working directory while it runs.
bool add_inputs(const fs::path& path, std::vector<fs::path>& inputs) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(path, error)) {
      if (entry.is_regular_file()) {
        files.push_back(fs::absolute(entry.path()));
      }
    }
    std::sort(files.begin(), files.end());
    inputs.insert(inputs.end(), files.begin(), files.end());
    return !error;
  }
  if (fs::is_regular_file(path, error)) {
    inputs.push_back(fs::absolute(path));
    return true;
  }
  return false;
}

bool read_file(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A copy of exactly the input's size, so that a read past its end is caught.
void run_one(const std::string& bytes) {
  const auto copy = std::make_unique<std::uint8_t[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), copy.get());
  LLVMFuzzerTestOneInput(copy.get(), bytes.size());
}

}  // namespace

namespace {

int replay(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!add_inputs(argv[i], inputs)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n(no inputs found)\n", argv[0]);
    return 2;
  }
  if (LLVMFuzzerInitialize != nullptr) {
    LLVMFuzzerInitialize(&argc, &argv);
  }
  std::string bytes;
  for (const fs::path& input : inputs) {
    // Standard error, since targets may throw standard output away.
    std::fprintf(stderr, "Running: %s\n", input.c_str());
    if (!read_file(input, bytes)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], input.c_str());
      return 2;
    }
    run_one(bytes);
  }
  std::fprintf(stderr, "Ran %zu inputs\n", inputs.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return replay(argc, argv); }
