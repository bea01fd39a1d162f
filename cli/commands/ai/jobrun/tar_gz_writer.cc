#include "cli/commands/ai/jobrun/tar_gz_writer.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <type_traits>

namespace quorix::cli::ai {
namespace {

constexpr char kLibarchive[] = "libarchive.so.13";

// The functions of libarchive the writer calls.
struct ArchiveApi {
  decltype(&archive_write_new) write_new;
  decltype(&archive_write_add_filter_gzip) add_filter_gzip;
  decltype(&archive_write_set_format_pax_restricted) set_format_pax_restricted;
  decltype(&archive_write_set_bytes_in_last_block) set_bytes_in_last_block;
  decltype(&archive_write_open2) open2;
  decltype(&archive_write_header) write_header;
  decltype(&archive_write_data) write_data;
  decltype(&archive_write_close) close;
  decltype(&archive_write_free) free;
  decltype(&archive_error_string) error_string;
  decltype(&archive_entry_new) entry_new;
  decltype(&archive_entry_free) entry_free;
  decltype(&archive_entry_copy_pathname) entry_copy_pathname;
  decltype(&archive_entry_update_pathname_utf8) entry_update_pathname_utf8;
  decltype(&archive_entry_set_filetype) entry_set_filetype;
  decltype(&archive_entry_set_perm) entry_set_perm;
  decltype(&archive_entry_set_uid) entry_set_uid;
  decltype(&archive_entry_set_gid) entry_set_gid;
  decltype(&archive_entry_set_mtime) entry_set_mtime;
  decltype(&archive_entry_set_size) entry_set_size;
};

// The loaded library, once; null with `*error` set when it cannot be loaded.
const ArchiveApi* LoadArchive(std::string* error) {
  static std::string load_error;
  static const ArchiveApi* api = []() -> const ArchiveApi* {
    void* lib = dlopen(kLibarchive, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
      load_error = dlerror();
      return nullptr;
    }
    auto* a = new ArchiveApi;
    bool ok = true;
    auto bind = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      if (fn == nullptr && ok) {
        ok = false;
        load_error = fmt::format("{} has no {}", kLibarchive, name);
      }
    };
    bind(a->write_new, "archive_write_new");
    bind(a->add_filter_gzip, "archive_write_add_filter_gzip");
    bind(a->set_format_pax_restricted, "archive_write_set_format_pax_restricted");
    bind(a->set_bytes_in_last_block, "archive_write_set_bytes_in_last_block");
    bind(a->open2, "archive_write_open2");
    bind(a->write_header, "archive_write_header");
    bind(a->write_data, "archive_write_data");
    bind(a->close, "archive_write_close");
    bind(a->free, "archive_write_free");
    bind(a->error_string, "archive_error_string");
    bind(a->entry_new, "archive_entry_new");
    bind(a->entry_free, "archive_entry_free");
    bind(a->entry_copy_pathname, "archive_entry_copy_pathname");
    bind(a->entry_update_pathname_utf8, "archive_entry_update_pathname_utf8");
    bind(a->entry_set_filetype, "archive_entry_set_filetype");
    bind(a->entry_set_perm, "archive_entry_set_perm");
    bind(a->entry_set_uid, "archive_entry_set_uid");
    bind(a->entry_set_gid, "archive_entry_set_gid");
    bind(a->entry_set_mtime, "archive_entry_set_mtime");
    bind(a->entry_set_size, "archive_entry_set_size");
    if (!ok) {
      delete a;
      dlclose(lib);
      return nullptr;
    }
    return a;
  }();
  if (api == nullptr && error != nullptr) *error = load_error;
  return api;
}

const ArchiveApi& Api() { return *LoadArchive(nullptr); }

std::string Problem(archive* a) {
  const char* text = Api().error_string(a);
  return text != nullptr ? text : "unknown archive error";
}

// Frees an entry on every way out.
struct EntryGuard {
  archive_entry* entry;
  ~EntryGuard() { Api().entry_free(entry); }
};

}  // namespace

Result<std::unique_ptr<TarGzWriter>> TarGzWriter::Open() {
  std::string error;
  const ArchiveApi* api = LoadArchive(&error);
  if (api == nullptr) return Fail(fmt::format("load {}: {}", kLibarchive, error));
  std::unique_ptr<TarGzWriter> writer(new TarGzWriter);
  writer->archive_ = api->write_new();
  if (writer->archive_ == nullptr) return Fail("cannot start an archive");
  archive* a = writer->archive_;
  if (api->add_filter_gzip(a) != ARCHIVE_OK || api->set_format_pax_restricted(a) != ARCHIVE_OK ||
      // No padding to whole blocks after the end-of-archive marker.
      api->set_bytes_in_last_block(a, 1) != ARCHIVE_OK ||
      api->open2(a, writer.get(), nullptr, &TarGzWriter::Append, nullptr, nullptr) != ARCHIVE_OK) {
    return Fail(Problem(a));
  }
  return writer;
}

TarGzWriter::~TarGzWriter() {
  if (archive_ != nullptr) Api().free(archive_);
}

long TarGzWriter::Append(archive* /*a*/, void* self, const void* data, size_t size) {  // NOLINT
  static_cast<TarGzWriter*>(self)->out_.append(static_cast<const char*>(data), size);
  return static_cast<long>(size);  // NOLINT
}

Status TarGzWriter::WriteHeader(const TarFileHeader& header) {
  const ArchiveApi& api = Api();
  archive_entry* entry = api.entry_new();
  if (entry == nullptr) return Fail("cannot allocate an archive entry");
  EntryGuard guard{entry};
  // Names are bytes on disk; stored as UTF-8 when they are, else as they come.
  if (api.entry_update_pathname_utf8(entry, header.name.c_str()) == 0) {
    api.entry_copy_pathname(entry, header.name.c_str());
  }
  api.entry_set_filetype(entry, AE_IFREG);
  api.entry_set_perm(entry, header.mode & 07777);
  api.entry_set_uid(entry, header.uid);
  api.entry_set_gid(entry, header.gid);
  api.entry_set_mtime(entry, header.mtime, 0);
  api.entry_set_size(entry, header.size);
  const int rc = api.write_header(archive_, entry);
  if (rc < ARCHIVE_WARN) return Fail(Problem(archive_));
  return Ok();
}

Status TarGzWriter::WriteData(std::string_view data) {
  while (!data.empty()) {
    const la_ssize_t n = Api().write_data(archive_, data.data(), data.size());
    if (n < 0) return Fail(Problem(archive_));
    if (n == 0) return Fail("the archive took no data");
    data.remove_prefix(static_cast<size_t>(n));
  }
  return Ok();
}

Result<std::string> TarGzWriter::Finish() {
  if (!finished_) {
    finished_ = true;
    if (Api().close(archive_) != ARCHIVE_OK) return Fail(Problem(archive_));
  }
  return std::move(out_);
}

}  // namespace quorix::cli::ai
