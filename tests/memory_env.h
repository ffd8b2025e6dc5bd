// A test double of the environment whose files live in memory, with a disk
// that can be made to fail: writes that stop being taken after so many
// bytes, reads that deliver a few bytes at a time or fail part way. The
// clock and commands are FakeEnv's. Only the calls that read, write and
// name files are in memory; nothing here touches the file system.
#ifndef KALVORIN_TESTS_MEMORY_ENV_H_
#define KALVORIN_TESTS_MEMORY_ENV_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "fake_env.h"

namespace kalvorin::testing {

class MemoryEnv : public FakeEnv {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  std::map<std::string, std::string> files;  // name -> contents
  // Bytes the disk still takes; a write that needs more fails, writing none.
  std::size_t disk_left = kNoLimit;
  // Most bytes a read delivers at once (a short read).
  std::size_t read_piece = kNoLimit;
  // A read fails once this many bytes of a file have been delivered.
  std::size_t read_fails_after = kNoLimit;

  bool file_exists(const std::string& name) override { return files.count(name) != 0; }
  FileInquiry inquire(const std::string& name) override {
    return file_exists(name) ? FileInquiry::kPresent : FileInquiry::kAbsent;
  }
  bool file_delete(const std::string& name) override { return files.erase(name) != 0; }
  int file_remove_if_present(const std::string& name) override {
    files.erase(name);
    return 0;
  }
  bool file_rename(const std::string& from, const std::string& to) override {
    auto found = files.find(from);
    if (found == files.end()) return false;
    std::string contents = std::move(found->second);
    files.erase(found);
    files[to] = std::move(contents);
    return true;
  }
  bool read_file(const std::string& path, std::string& contents) override {
    auto found = files.find(path);
    if (found == files.end()) return false;
    contents = found->second;
    return true;
  }
  std::unique_ptr<FileReader> open_reader(const std::string& path) override {
    if (!file_exists(path)) return nullptr;
    return std::make_unique<Reader>(*this, path);
  }
  std::unique_ptr<FileWriter> open_fresh(const std::string& path) override {
    files[path].clear();
    return std::make_unique<Writer>(*this, path);
  }
  std::unique_ptr<FileWriter> open_appending_at(const std::string& path,
                                                std::uint64_t length) override {
    auto found = files.find(path);
    if (found == files.end()) return nullptr;
    found->second.resize(static_cast<std::size_t>(length));
    return std::make_unique<Writer>(*this, path);
  }
  bool same_file(const std::string& a, const std::string& b) override {
    return a == b && file_exists(a);
  }
  std::string resolved_path(const std::string& path) override {
    return file_exists(path) ? directory_ + "/" + path : std::string();
  }
  bool change_directory(const std::string& path) override {
    directory_ = path;
    return true;
  }
  std::string current_directory() override { return directory_; }

 private:
  class Reader final : public FileReader {
   public:
    Reader(MemoryEnv& env, std::string path) : env_(env), path_(std::move(path)) {}
    long read_more(std::string& out, std::size_t count) override {
      const std::string& text = env_.files.at(path_);
      if (done_ >= env_.read_fails_after) return -1;
      std::size_t n = std::min({count, env_.read_piece, text.size() - std::min(done_, text.size()),
                                env_.read_fails_after - done_});
      out.append(text, done_, n);
      done_ += n;
      return static_cast<long>(n);
    }

   private:
    MemoryEnv& env_;
    std::string path_;
    std::size_t done_ = 0;
  };

  class Writer final : public FileWriter {
   public:
    Writer(MemoryEnv& env, std::string path) : env_(env), path_(std::move(path)) {}
    bool write(std::string_view data) override {
      if (data.size() > env_.disk_left) return false;
      if (env_.disk_left != kNoLimit) env_.disk_left -= data.size();
      env_.files[path_].append(data);
      return true;
    }

   private:
    MemoryEnv& env_;
    std::string path_;
  };

  std::string directory_ = "/memory";
};

}  // namespace kalvorin::testing

#endif  // KALVORIN_TESTS_MEMORY_ENV_H_
