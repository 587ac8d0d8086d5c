// quorvane-artwork: draws every bitmap and icon of the suite's table.
//   quorvane-artwork <dataFolder> [<iconFolder>]   the files (icons default to <dataFolder>/../icons)
//   quorvane-artwork --sheet <file.png>            one contact sheet of all of them

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>
#include <string>

#include "common/artwork/ArtworkTable.h"
#include "platform/files/DurableWrite.h"
#include "platform/paths/PathJoin.h"
#include "tools/artwork/Canvas.h"
#include "tools/artwork/ContactSheet.h"
#include "tools/artwork/Drawers.h"
#include "tools/artwork/Renderer.h"

namespace {

using namespace quorvane;

// Prints the message with the program's prefix to stderr and gives exit status 1.
int Fail(const std::string& message) {
  std::fprintf(stderr, "quorvane-artwork: %s\n", message.c_str());
  return 1;
}

// Status 2 keeps usage errors apart from failures, which return 1.
int Usage() {
  std::fprintf(stderr,
               "usage: quorvane-artwork <dataFolder> [<iconFolder>]\n"
               "       quorvane-artwork --sheet <file.png>\n");
  return 2;
}

// The sheet is encoded to PNG in memory first, so nothing is written when drawing or encoding
// fails. Only the finished bytes go to WriteFileDurably.
int WriteSheet(const std::string& file) {
  auto sheet = artwork::ContactSheet(artwork::ArtworkTable(), artwork::AllDrawers());
  if (!sheet) return Fail(sheet.error().message);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(*sheet)) return Fail("cannot encode the sheet: " + writer.errorString().toStdString());
  auto written = platform::files::WriteFileDurably(
      file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!written) return Fail("cannot write " + file + ": " + written.error().message);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Always drawn off screen: no display's resolution or font settings may
  // change a byte of the output.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The platform variable above must be set before this object exists, because the application
  // picks its platform when it is constructed.
  QGuiApplication app(argc, argv);
  // With no argument, `first` is empty, which the check below also treats as a usage error.
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc < 2 || argc > 3 || first.empty() || first == "-h" || first == "--help") return Usage();
  // Fonts are loaded before either mode, so the sheet and the files are drawn with the same fonts.
  if (auto fonts = artwork::LoadArtworkFonts(); !fonts) return Fail(fonts.error().message);
  if (first == "--sheet") {
    if (argc != 3) return Usage();
    return WriteSheet(argv[2]);
  }
  // Any other leading dash is an unknown option.
  if (first.front() == '-') return Usage();
  // Trailing slashes are dropped (a lone "/" is kept), so "out/data/" becomes "out/data". Its
  // parent then gives the default "out/icons" named in the usage.
  std::string data = first;
  while (data.size() > 1 && data.back() == '/') data.pop_back();
  std::string icons = argc == 3 ? std::string(argv[2]) : platform::JoinPath(platform::ParentFolder(data), "icons");
  // An empty icon folder cannot be used, so it is reported as a usage error.
  if (icons.empty()) return Usage();
  auto rendered = artwork::RenderAll(artwork::ArtworkTable(), artwork::AllDrawers(), data, icons);
  if (!rendered) return Fail(rendered.error().message);
  return 0;
}
