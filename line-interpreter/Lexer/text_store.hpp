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

  // Texts that lexing builds, copied into blocks that go all at once.
  class Arena {
   public:
    std::string_view keep(std::string_view text);

   private:
    struct Block {
      std::unique_ptr<char[]> bytes;
      std::size_t capacity;
    };
    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // bytes used in the last block
  };

  // A copy of the text in the current arena: the store's own, which lives
  // as long as the program, or one that a call of a user function brought.
  std::string_view keep(std::string_view text) { return current_->keep(text); }

  // Sends what keep() copies into `arena` while it lives: what lexing a
  // function's body builds lives as long as that lexing's result.
  class Redirect {
   public:
    Redirect(TextStore& store, Arena& arena) : store_(store), previous_(store.current_) { store.current_ = &arena; }
    ~Redirect() { store_.current_ = previous_; }
    Redirect(const Redirect&) = delete;
    Redirect& operator=(const Redirect&) = delete;

   private:
    TextStore& store_;
    Arena* previous_;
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
  struct FileText {
    std::string path;
    std::string text;
    std::vector<std::size_t> line_starts;  // made at the first report that needs them
  };

  std::deque<FileText> file_texts_;                 // every version read, since views of it may live on
  std::map<const char*, FileText*> by_address_;     // each text by where it begins
  NameTable<FileVersion> files_;        // the last version of each regular file, by path
  Arena own_;
  Arena* current_ = &own_;
};

}  // namespace line
