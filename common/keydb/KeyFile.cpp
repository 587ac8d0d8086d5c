/*
 * Writes key lists to disk and reads them back. WriteKeyFile serializes a copy of the list into
 * memory, refuses existing non-regular paths, and hands the bytes to the durable writer with the
 * file mode kept. ReadKeyFile and FillKeyTableFromFile open a loading archive and both rely on
 * ReadKeyList; the table fill caps reading at the slot count.
 */
#include "common/keydb/KeyFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/files/DurableWrite.h"

namespace quorvane::keydb {

KeyFileWrite WriteKeyFile(const std::string& path, const CRemoteKeyList& list) {
  KeyArchive archive = KeyArchive::ForStoring();
  CRemoteKeyList copy = list;
  (void)SerializeKeyList(archive, copy);  // storing into memory cannot fail

  KeyFileWrite result;
  // A device, pipe or folder at the name is no key file and stays as it is.
  struct stat info {};
  // When stat fails, for example because the file does not exist yet, the write goes ahead. Only
  // an existing entry that is not a regular file is refused.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    result.message = path + " is not a regular file";
    return result;
  }
  platform::files::DurableWriteOptions options;
  options.keepMode = true;
  if (platform::Status written = platform::files::WriteFileDurably(path, archive.stored(), options); !written) {
    result.message = written.error().message;
    return result;
  }
  result.outcome = KeyFileWriteOutcome::Written;
  return result;
}

platform::Result<KeyFileContents> ReadKeyFile(const std::string& path) {
  auto archive = KeyArchive::OpenForLoading(path);
  if (!archive) return archive.error();
  KeyFileContents contents;
  // A short or malformed file does not become an error. contents.read reports the problem next to
  // whatever records were read before it.
  contents.read = ReadKeyList(*archive, contents.keys);
  return contents;
}

KeyTableFill FillKeyTable(KeyArchive& archive, KeyTable& table) {
  CRemoteKeyList keys;
  KeyTableFill fill;
  // At most kKeyTableSlots records are read, so table.size() is never exceeded in practice.
  fill.read = ReadKeyList(archive, keys, kKeyTableSlots);
  for (std::size_t slot = 0; slot < keys.size() && slot < table.size(); ++slot) table[slot] = keys[slot].code;
  // For example, a file with 5 records sets slots 0 to 4 and slotsFilled to 5, while the remaining
  // slots keep their old codes.
  fill.slotsFilled = std::min(keys.size(), table.size());
  return fill;
}

platform::Result<KeyTableFill> FillKeyTableFromFile(const std::string& path, KeyTable& table) {
  auto archive = KeyArchive::OpenForLoading(path);
  if (!archive) return archive.error();
  return FillKeyTable(*archive, table);
}

}  // namespace quorvane::keydb
