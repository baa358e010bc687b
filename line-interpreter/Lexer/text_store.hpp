// Every text that statements and recorded lines point into, for one program:
// the files it reads, each kept once while it stays unchanged on disk, and
// the texts that lexing builds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics.hpp"
#include "name_map.hpp"
#include "source_text.hpp"

namespace line {

class TextStore {
 public:
  // The file's text (UTF-8, line ends made line feeds). A regular file is
  // checked on disk once, then taken as unchanged until check_files_again(),
  // and read again only when the check finds it changed. Throws
  // source_text::SourceError when it cannot be read.
  std::string_view file(const std::string& path);

  // Files are read through `reader` from now on, each time they are asked
  // for, as a checker does for an editor's texts.
  void read_through(source_text::Reader reader) { reader_ = std::move(reader); }

  // The program took something in from outside (a line of input, the
  // window's events), which may tell of files changed since: every file is
  // checked again at its next include.
  void check_files_again() { ++epoch_; }

  // The file, line and column (in bytes) that a view into a file's text
  // starts at, or that the line a built text was made for starts at; no
  // place for any other text.
  Position position_of(std::string_view view);

  // The text that lexing built from `line` (a value text or a name that is
  // no slice of it), kept once per line: a line lexes the same every time,
  // so including a file or calling a function again keeps nothing new.
  std::string_view keep_for(std::string_view line, std::string_view text);

 private:
  struct FileVersion {
    dev_t device;
    ino_t inode;
    off_t size;
    long long modified_ns;
    long long changed_ns;
    std::string_view text;
    std::uint64_t checked_epoch;  // epoch_ at the last check
  };
  struct FileText {
    std::string path;
    source_text::Text bytes;
    std::string_view text;
    std::vector<std::size_t> line_starts;  // made at the first report that needs them
  };
  struct LineKey {
    const char* data;
    std::size_t size;
    bool operator==(const LineKey&) const = default;
  };
  struct LineKeyHash {
    std::size_t operator()(const LineKey& key) const {
      return std::hash<const char*>{}(key.data) ^ (key.size * 0x9E3779B97F4A7C15ULL);
    }
  };

  std::string_view keep(const std::string& path, source_text::Text bytes);

  source_text::Reader reader_;
  std::deque<FileText> file_texts_;              // every version read, since views of it may live on
  std::map<const char*, FileText*> by_address_;  // each text by where it begins
  NameMap<FileVersion> files_;                   // the last version of each regular file, by path
  std::uint64_t epoch_ = 0;                      // how often files were to be checked again

  std::deque<std::string> built_;  // texts that lexing built
  std::unordered_map<LineKey, std::string_view, LineKeyHash> built_for_;
  struct BuiltText {
    std::size_t size;
    std::string_view line;  // that it was built from
  };
  std::map<const char*, BuiltText> built_at_;  // by where each built text begins
};

}  // namespace line
