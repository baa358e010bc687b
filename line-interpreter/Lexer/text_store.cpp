#include "text_store.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "text.hpp"

namespace line {

namespace {

long long nanoseconds(const timespec& time) { return static_cast<long long>(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }

}  // namespace

std::string_view TextStore::file(const std::string& path) {
  if (reader_) {
    return keep(path, source_text::read_text(path, reader_));  // the reader's texts may change at any time
  }
  const auto last = files_.find(path);
  if (last != files_.end() && last->second.checked_epoch == epoch_) {
    return last->second.text;
  }
  struct stat info {};
  const bool regular = path.find('\0') == std::string::npos && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const FileVersion now{info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), {}, epoch_};
  if (regular && last != files_.end()) {
    FileVersion& known = last->second;
    if (known.device == now.device && known.inode == now.inode && known.size == now.size &&
        known.modified_ns == now.modified_ns && known.changed_ns == now.changed_ns) {
      known.checked_epoch = epoch_;
      return known.text;
    }
  }
  const std::string_view text = keep(path, source_text::read_text(path));
  if (regular) {
    FileVersion version = now;
    version.text = text;
    files_.insert_or_assign(path, version);
  }
  return text;
}

std::string_view TextStore::keep(const std::string& path, source_text::Text bytes) {
  FileText& read = file_texts_.emplace_back(FileText{path, std::move(bytes), {}, {}});
  read.text = read.bytes.view();
  if (!read.text.empty()) {
    by_address_[read.text.data()] = &read;
  }
  return read.text;
}

Position TextStore::position_of(std::string_view view) {
  if (const auto after = built_at_.upper_bound(view.data()); after != built_at_.begin()) {
    const auto& [start, built] = *std::prev(after);
    if (static_cast<std::size_t>(view.data() - start) <= built.size) {
      view = built.line;
    }
  }
  auto after = by_address_.upper_bound(view.data());
  if (after == by_address_.begin()) {
    return {};
  }
  FileText& file = *std::prev(after)->second;
  const std::size_t offset = static_cast<std::size_t>(view.data() - file.text.data());
  if (offset > file.text.size()) {
    return {};
  }
  if (file.line_starts.empty()) {
    file.line_starts = text::line_starts(file.text);
  }
  const auto after_line = std::upper_bound(file.line_starts.begin(), file.line_starts.end(), offset);
  const auto line = static_cast<std::size_t>(after_line - file.line_starts.begin());
  return Position{file.path, line, offset - *std::prev(after_line) + 1};
}

std::string_view TextStore::keep_for(std::string_view line, std::string_view text) {
  const auto [entry, added] = built_for_.try_emplace(LineKey{line.data(), line.size()});
  if (added) {
    entry->second = built_.emplace_back(text);
    built_at_.emplace(entry->second.data(), BuiltText{text.size(), line});
  }
  return entry->second;
}

}  // namespace line
