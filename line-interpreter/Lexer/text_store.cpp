#include "text_store.hpp"

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <iterator>
#include <optional>

#include "source_text.hpp"

namespace line {

namespace {

long long nanoseconds(const timespec& time) { return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

// The reading of a clock that moves in ticks of a few milliseconds and costs
// no system call, or -1 where there is none.
long long coarse_tick() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return nanoseconds(now);
  }
#endif
  return -1;
}

}  // namespace

std::string_view TextStore::file(const std::string& path) {
  // A stat costs more than lexing a small file, so a file checked in this
  // tick of the clock, with nothing read from outside since, is taken as
  // checked: nobody can change a file between two includes more precisely
  // than that without telling the script through its input.
  const long long tick = coarse_tick();
  FileVersion* const last = files_.find(path);
  if (last != nullptr && tick >= 0 && last->checked_tick == tick && last->checked_news == news_) {
    return last->text;
  }
  struct stat info {};
  const bool regular = path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const FileVersion now{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), {}, tick, news_};
  if (regular && last != nullptr && last->device == now.device && last->inode == now.inode &&
      last->size == now.size && last->modified_ns == now.modified_ns && last->changed_ns == now.changed_ns) {
    last->checked_tick = tick;
    last->checked_news = news_;
    return last->text;
  }
  FileText& read = file_texts_.emplace_back(FileText{path, source_text::read_text(path), {}, {}});
  read.text = read.bytes.view();
  const std::string_view text = read.text;
  if (!text.empty()) {
    by_address_[text.data()] = &read;
  }
  if (regular) {
    FileVersion version = now;
    version.text = text;
    files_.assign(path, version);
  }
  return text;
}

std::optional<TextStore::Place> TextStore::place_of(std::string_view view) {
  auto after = by_address_.upper_bound(view.data());
  if (after == by_address_.begin()) {
    return std::nullopt;
  }
  FileText& file = *std::prev(after)->second;
  const std::size_t offset = static_cast<std::size_t>(view.data() - file.text.data());
  if (offset > file.text.size()) {
    return std::nullopt;
  }
  if (file.line_starts.empty()) {
    file.line_starts.push_back(0);
    for (std::size_t i = 0; i < file.text.size(); ++i) {
      if (file.text[i] == '\n') {
        file.line_starts.push_back(i + 1);
      }
    }
  }
  const auto line = std::upper_bound(file.line_starts.begin(), file.line_starts.end(), offset);
  return Place{file.path, static_cast<std::size_t>(line - file.line_starts.begin())};
}

std::string_view TextStore::keep_for(std::string_view line, std::string_view text) {
  const auto [entry, added] = built_for_.try_emplace(LineKey{line.data(), line.size()});
  if (added) {
    entry->second = built_.emplace_back(text);
  }
  return entry->second;
}

}  // namespace line
