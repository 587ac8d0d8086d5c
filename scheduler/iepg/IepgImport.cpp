#include "scheduler/iepg/IepgImport.h"

#include <sys/stat.h>

#include <string>

#include "interface/exchange/IepgExchange.h"
#include "platform/debug/DebugOutput.h"
#include "platform/paths/PathJoin.h"
#include "scheduler/editor/ScheduleSubmit.h"
#include "scheduler/iepg/IepgConversion.h"
#include "scheduler/iepg/IepgRecord.h"

namespace quorvane::scheduler {

using platform::DebugOutput;

namespace {

constexpr std::string_view kTag = "[CSkinSchedulesMgt::AddiEPGToSchedule] ";

void Note(std::string_view text) { DebugOutput(std::string(kTag) + std::string(text)); }

// The record at `path`. A Data Path that names no absolute folder would
// have the record looked up wherever the program happened to start, so
// nothing is read then.
platform::Status ReadRecord(const std::string& dataPath, const std::string& path, IepgRecord& record) {
  record = {};
  struct stat info {};
  const bool usableFolder = !dataPath.empty() && dataPath.front() == '/';
  if (!usableFolder || ::lstat(path.c_str(), &info) != 0) Note("Can not find iEPG file: " + path);
  if (!usableFolder) return platform::MakeError("the Data Path \"" + dataPath + "\" is no absolute folder");
  return ReadRecordiEPG(path, record);
}

}  // namespace


int AddiEPGToSchedule(const IepgImportContext& context, std::string_view fileName) {
  DebugOutput("[Entry] CSkinSchedulesMgt::AddiEPGToSchedule");
  const std::string dataPath = exchange::ReadDataPath(context.settings);
  // Joined as TeskIEPG joins it, so that both name the same file.
  const std::string path = platform::JoinPath(dataPath, fileName);

  IepgRecord record;
  if (const platform::Status read = ReadRecord(dataPath, path, record); !read) {
    Note("ReadRecordiEPG failed.");
    Note(read.error().message);
    return 0;
  }
  const platform::Result<wire::SCHEDULE_PROGRAM_BOX> box = ToScheduleBox(record, context.clock, context.settings);
  if (!box) {
    Note(path + ": " + box.error().message);
    return 0;
  }
  // Without a connection the user's input could not be stored: the editor
  // is not opened for nothing.
  if (context.service == nullptr) {
    Note("no service connection: " + path + " is not imported");
    return 0;
  }
  if (!context.editor) {
    Note("no editor: " + path + " is not imported");
    return 0;
  }

  const std::optional<TESKTV::SCHEDULE::ScheduleProgram> saved = context.editor(*box);
  if (!saved) return 1;

  const SubmitResult submitted = SubmitSchedule(context.service, EditorPurpose::Import, *saved, *box, context.texts);
  if (submitted.reload) {
    if (context.reload) context.reload();
    return 1;
  }
  if (!submitted.errorText.empty() && context.showError) {
    context.showError({context.texts.Text("INFO", "INFO_PRODUCT_NAME"), submitted.errorText, MessageIcon::None});
  }
  return 0;
}

int ImportIepgRecord(const IepgImportContext& context, std::int64_t fileNumber) {
  const std::string fileName = exchange::RecordFileName(fileNumber);
  DebugOutput(fileName);
  return AddiEPGToSchedule(context, fileName);
}

}  // namespace quorvane::scheduler
