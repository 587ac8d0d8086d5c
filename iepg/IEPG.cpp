#include "iepg/IEPG.h"

#include "iepg/Windows1252.h"
#include "platform/debug/DebugOutput.h"
#include "platform/files/BoundedRead.h"
#include "platform/files/DurableWrite.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XsltStylesheet.h"

namespace quorvane::iepg {

namespace files = platform::files;

HRESULT CIEPG::ConvertFile(const std::string& input, const std::string& output) {
  auto bytes = files::ReadRegularFile(input, kMaxSourceBytes);
  if (!bytes) {
    platform::DebugOutput("[CIEPG::ConvertFile] cannot load " + input + ": " + bytes.error().message);
    return platform::E_FAIL;
  }
  // Read as Windows-1252 when it is not the UTF-8 it claims to be. That
  // may grow the text (up to three bytes a byte), so the limit is the
  // file's, checked above.
  const std::string text = XmlSourceAsUtf8(*bytes);
  platform::xml::ParseOptions sourceOptions;
  sourceOptions.maxBytes = text.size();
  sourceOptions.recoverBareAmpersand = true;
  auto source = platform::xml::Document::Parse(text, sourceOptions, input);
  if (!source) {
    platform::DebugOutput("[CIEPG::ConvertFile] cannot load " + input + ": " + source.error().message);
    return platform::E_FAIL;
  }
  auto stylesheet = platform::xml::Stylesheet::LoadFile(stylesheetPath_);
  if (!stylesheet) {
    platform::DebugOutput("[CIEPG::ConvertFile] cannot load " + stylesheetPath_ + ": " + stylesheet.error().message);
    return platform::E_FAIL;
  }
  auto record = stylesheet->ApplyToString(*source);
  if (!record) {
    platform::DebugOutput("[CIEPG::ConvertFile] cannot transform " + input + ": " + record.error().message);
    return platform::E_FAIL;
  }
  // Records tell what a user means to watch: for the user's eyes only.
  files::DurableWriteOptions recordOptions;
  recordOptions.mode = kRecordFileMode;
  if (platform::Status saved = files::WriteFileDurably(output, *record, recordOptions); !saved) {
    platform::DebugOutput("[CIEPG::ConvertFile] " + saved.error().message);
    return platform::E_FAIL;
  }
  return platform::S_OK;
}

}  // namespace quorvane::iepg
