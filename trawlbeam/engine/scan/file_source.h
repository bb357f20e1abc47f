// How the content scan reads a file: whole chunks, and at most a bounded
// part of the files that pseudo filesystems make up as they are read.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace scanning {

// Reads until size bytes arrived or the file ended; -1 on a read error.
// expected: the bytes left before the end the file reported when opened;
// once they are all in, the end is taken as reached without another read.
ssize_t ReadFully(int fd, char* buffer, std::size_t size, std::int64_t expected);

// Filesystems whose files the kernel makes up as they are read: their
// reported sizes mean nothing and some never end (/proc/N/pagemap covers
// the whole address space).
bool IsPseudoFilesystem(unsigned long type);

// Whether the file open on fd lies on a pseudo filesystem. Files of one
// folder share their filesystem, so the last answer is kept per thread.
bool OnPseudoFilesystem(int fd, dev_t device);

}  // namespace scanning
