#include "big_array.hpp"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace big_array::memory {

namespace {

#ifdef __linux__
constexpr std::size_t mapped = std::size_t{1} << 20;  // blocks from this size on are mapped
#else
constexpr std::size_t mapped = SIZE_MAX;  // elsewhere the allocator does it all
#endif
constexpr std::size_t huge_page = std::size_t{2} << 20;

void advise_huge_pages([[maybe_unused]] void* memory, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
}

// Zeroed pages that start on a large-page boundary.
void* map(std::size_t bytes) {
  const std::size_t spare = huge_page;
  void* memory = ::mmap(nullptr, bytes + spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + huge_page - 1) & ~(huge_page - 1);
  if (aligned > start) {
    ::munmap(memory, aligned - start);
  }
  const std::uintptr_t end = start + bytes + spare;
  const std::uintptr_t used_end = (aligned + bytes + 4095) & ~std::uintptr_t{4095};
  if (end > used_end) {
    ::munmap(reinterpret_cast<void*>(used_end), end - used_end);
  }
  advise_huge_pages(reinterpret_cast<void*>(aligned), bytes);
  return reinterpret_cast<void*>(aligned);
}

}  // namespace

void advise_large_pages(void* memory, std::size_t bytes) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + huge_page - 1) & ~(huge_page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(huge_page - 1);
  if (end > begin) {
    advise_huge_pages(reinterpret_cast<void*>(begin), end - begin);
  }
}

void* take(std::size_t bytes) {
  if (bytes >= mapped) {
    return map(bytes);
  }
  void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  return memory;
}

void* grow(void* memory, std::size_t old_bytes, std::size_t new_bytes) {
#ifdef MREMAP_MAYMOVE
  if (old_bytes >= mapped) {  // the pages move, not the bytes
    void* moved = ::mremap(memory, old_bytes, new_bytes, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED) {
      throw std::bad_alloc();
    }
    advise_huge_pages(moved, new_bytes);
    return moved;
  }
#endif
  void* larger = take(new_bytes);
  std::memcpy(larger, memory, old_bytes);
  give_back(memory, old_bytes);
  return larger;
}

void give_back(void* memory, std::size_t bytes) {
  if (bytes >= mapped) {
    ::munmap(memory, bytes);
  } else {
    std::free(memory);
  }
}

void discard(void* memory, std::size_t bytes, std::size_t block_bytes) {
  if (block_bytes < mapped) {
    return;  // the allocator's: it stays until the whole block goes
  }
  constexpr std::uintptr_t page = 4096;
  const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(page - 1);
  if (end > begin) {
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
  }
}

}  // namespace big_array::memory
