// Every text that statements and recorded lines point into, for one program:
// the files it reads, each kept once while it stays unchanged on disk, and
// the texts that lexing builds, freed in the order they were made.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "name_table.hpp"

namespace line {

class TextStore {
 public:
  // The file's text (UTF-8, line ends made line feeds). A regular file is
  // read again only when it changed since it was last read. Throws
  // source_text::SourceError when it cannot be read.
  std::string_view file(const std::string& path);

  // The file and line that a view into a file's text starts in, for
  // reports; nothing for a text that lexing built.
  struct Place {
    std::string_view path;
    std::size_t line;  // from 1
  };
  std::optional<Place> place_of(std::string_view view);

  // A copy of the text that lives until the release of a mark taken before.
  std::string_view keep(std::string_view text);

  struct Mark {
    std::size_t blocks;
    std::size_t used;
  };
  Mark mark() const { return {blocks_.size(), used_}; }
  void release(Mark mark);

  // Releases, when it ends, everything kept since it began: what one
  // user-function call builds goes when the call returns.
  class Scope {
   public:
    explicit Scope(TextStore& store) : store_(store), mark_(store.mark()) {}
    ~Scope() { store_.release(mark_); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    TextStore& store_;
    Mark mark_;
  };

 private:
  struct FileVersion {
    dev_t device;
    ino_t inode;
    off_t size;
    long long modified_ns;
    long long changed_ns;
    std::string_view text;
  };
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity;
  };

  struct FileText {
    std::string path;
    std::string text;
    std::vector<std::size_t> line_starts;  // made at the first report that needs them
  };

  std::deque<FileText> file_texts_;                 // every version read, since views of it may live on
  std::map<const char*, FileText*> by_address_;     // each text by where it begins
  NameTable<FileVersion> files_;        // the last version of each regular file, by path
  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // bytes used in the last block
};

}  // namespace line
