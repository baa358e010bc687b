// Every text that statements and recorded lines point into, for one program:
// the files it reads, each kept once while it stays unchanged on disk, and
// the texts that lexing builds, freed in the order they were made.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "name_table.hpp"
#include "source_text.hpp"

namespace line {

class TextStore {
 public:
  // The file's text (UTF-8, line ends made line feeds). A regular file is
  // read again only when it changed since it was last read, and checked
  // at most once per tick of a coarse clock until news_from_outside().
  // Throws source_text::SourceError when it cannot be read.
  std::string_view file(const std::string& path);

  // The program took something in from outside (a line of input, the
  // window's events), which may tell of files changed since: every file is
  // checked again at its next include.
  void news_from_outside() { ++news_; }

  // The file and line that a view into a file's text starts in, for
  // reports; nothing for a text that lexing built.
  struct Place {
    std::string_view path;
    std::size_t line;  // from 1
  };
  std::optional<Place> place_of(std::string_view view);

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
    long long checked_tick;     // the coarse clock at the last check, or -1
    std::uint64_t checked_news;  // news_ at the last check
  };
  struct FileText {
    std::string path;
    source_text::Text bytes;
    std::string_view text;
    std::vector<std::size_t> line_starts;  // made at the first report that needs them
  };

  std::deque<FileText> file_texts_;                 // every version read, since views of it may live on
  std::map<const char*, FileText*> by_address_;     // each text by where it begins
  NameTable<FileVersion> files_;        // the last version of each regular file, by path
  std::uint64_t news_ = 0;              // how often news came from outside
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

  std::deque<std::string> built_;  // texts that lexing built
  std::unordered_map<LineKey, std::string_view, LineKeyHash> built_for_;
};

}  // namespace line
