// A growing array of plain records for the tables that a long script fills:
// on large pages where the system gives them, so that a table of many
// megabytes costs a few page faults instead of one per 4 KiB and its
// lookups stay off the page tables; never filled before use; and grown
// without copying.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace big_array {

// The memory under the arrays: blocks below a megabyte from the allocator,
// larger ones mapped from the system, zeroed, on large pages where it gives
// them, and grown by moving their pages rather than their bytes.
namespace memory {

void* take(std::size_t bytes);
// The first `old_bytes` stay as they were; the rest reads as zero.
void* grow(void* memory, std::size_t old_bytes, std::size_t new_bytes);
void give_back(void* memory, std::size_t bytes);
// Asks for large pages under the whole 2 MiB blocks of any buffer, so that
// one of many megabytes costs a few page faults instead of one per 4 KiB.
void advise_large_pages(void* memory, std::size_t bytes);
// Hands the whole pages inside [memory, memory + bytes) of a block of
// `block_bytes` back to the system; they read as zero after.
void discard(void* memory, std::size_t bytes, std::size_t block_bytes);

}  // namespace memory

template <class T>
class BigArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  BigArray() = default;
  BigArray(BigArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  BigArray& operator=(BigArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    return *this;
  }
  BigArray(const BigArray& other) {
    reserve(other.size_);
    if (other.size_ != 0) {
      std::memcpy(data_, other.data_, other.size_ * sizeof(T));
    }
    size_ = other.size_;
  }
  BigArray& operator=(const BigArray& other) {
    if (this != &other) {
      *this = BigArray(other);
    }
    return *this;
  }
  ~BigArray() {
    if (data_ != nullptr) {
      memory::give_back(data_, capacity_ * sizeof(T));
    }
  }

  // `count` records, all zero bytes.
  static BigArray zeroed(std::size_t count) {
    BigArray array;
    array.reserve(count);
    array.size_ = count;
    return array;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  std::size_t size() const { return size_; }

  // Room for `count` more records at the end; the caller then adds them.
  T* room(std::size_t count) {
    if (capacity_ - size_ < count) {
      reserve(std::max(2 * capacity_, size_ + count));
    }
    return data_ + size_;
  }
  void added(std::size_t count) { size_ += count; }
  // Keeps the first `count` records.
  void shrink(std::size_t count) { size_ = std::min(size_, count); }
  void push_back(const T& record) {
    *room(1) = record;
    ++size_;
  }

  // Records [from, to) are no longer needed: their memory may go back to
  // the system, and they may read as zero after.
  void discard(std::size_t from, std::size_t to) {
    memory::discard(data_ + from, (to - from) * sizeof(T), capacity_ * sizeof(T));
  }

  // Room that is never written costs no memory.
  void reserve(std::size_t count) {
    if (count <= capacity_) {
      return;
    }
    if (count > SIZE_MAX / sizeof(T)) {
      throw std::bad_alloc();
    }
    data_ = static_cast<T*>(data_ == nullptr ? memory::take(count * sizeof(T))
                                             : memory::grow(data_, capacity_ * sizeof(T), count * sizeof(T)));
    capacity_ = count;
  }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace big_array
