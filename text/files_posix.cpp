// Files on POSIX hosts: paths are bytes as given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "text/files.h"

namespace varnock {
namespace {

// Closes a descriptor on every path out of a function.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // A second call finds -1 and reports success. The number is dropped even when ::close fails, so
  // the destructor cannot close a descriptor that has since been given to another open file.
  bool close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

// The data gathers in a local buffer and reaches out only at end of file, so a read error halfway
// leaves out as it was. The size from fstat only reserves memory; the loop ends when read returns
// 0.
bool readWhole(const std::string& path, Bytes& out) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat info {};
  // POSIX lets a directory be opened read-only, so it has to be refused here.
  if (::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  Bytes data;
  if (info.st_size > 0) data.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    data.append(buffer, static_cast<std::size_t>(got));
  }
  out = std::move(data);
  return true;
}

// write may take fewer bytes than offered; the remainder is offered again until none is left.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

}  // namespace

Text programFolder() {
  std::string buffer(4096, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (got <= 0) return {};
  buffer.resize(static_cast<std::size_t>(got));
  const std::size_t slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  return buffer.substr(0, slash);
}

Bytes readFile(std::string_view path) {
  Bytes data;
  if (!readWhole(std::string(path), data)) return {};
  return data;
}

bool tryReadFile(std::string_view path, Bytes& out) {
  Bytes data;
  if (!readWhole(std::string(path), data)) return false;
  out = std::move(data);
  return true;
}

bool writeFile(std::string_view path, const Bytes& bytes) {
  static std::atomic<unsigned> counter{0};
  const std::string target(path);
  // Process id and counter keep concurrent writers apart: for a.txt, process 812 starts with
  // a.txt.~812-0. O_EXCL below refuses a name that already exists.
  const std::string temporary =
      target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (fd.get() < 0) return false;
  // Closed before the rename, because close can still report a failed write and the target must
  // not be replaced then.
  const bool written = writeAll(fd.get(), bytes.view()) && fd.close();
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    fd.close();
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool fileExists(std::string_view path) {
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The source is wholly in memory before the target is replaced, so copying a file onto itself
// keeps its content.
bool copyFile(std::string_view from, std::string_view to) {
  Bytes data;
  return readWhole(std::string(from), data) && writeFile(to, data);
}

bool renameFile(std::string_view from, std::string_view to) {
  return ::rename(std::string(from).c_str(), std::string(to).c_str()) == 0;
}

}  // namespace varnock
