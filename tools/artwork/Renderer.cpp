/*
 * Turns the artwork table into files in three passes. RenderAll first checks the table as a whole:
 * no key listed twice, every path relative and inside its folder, no two entries writing one file,
 * and a table entry for every drawer. It then draws each entry with DrawEntry and encodes it with
 * EncodeEntry, keeping all the bytes in memory. Files are written only once every entry has drawn
 * and encoded without error. DrawEntry checks each picture against its row: file extension, size,
 * opacity for bitmaps, and the key colour at a corner. Every message starts with the Name label,
 * so a failure points at its row.
 */
#include "tools/artwork/Renderer.h"

#include <QBuffer>
#include <QImageWriter>
#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

#include "platform/files/DurableWrite.h"

namespace quorvane::artwork {
namespace {

using platform::MakeError;

// Builds the label used in every error, from the program slug, the resource number and the path,
// for example "slug 303 (path)".
std::string Name(const ArtworkEntry& e) {
  return std::string(ProgramSlug(e.program)) + " " + std::to_string(e.resource) + " (" + e.path + ")";
}

// Plain suffix test. The size check comes first so that substr never starts before the beginning
// of the text.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Relative, '/'-separated, no empty, "." or ".." part: the file stays
// inside its folder.
bool SafeRelativePath(std::string_view path) {
  // An empty path, a leading '/' or any backslash fails at once, before the parts are split.
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos) return false;
  std::size_t start = 0;
  // Using <= lets the last part, the one after the final '/', be checked too. A trailing slash
  // therefore gives an empty last part: "a/b/" splits into "a", "b" and "", and is refused. "a//b"
  // is refused the same way.
  while (start <= path.size()) {
    // When no '/' is left, find returns npos and min clamps it to the end of the path.
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

// An image with no alpha channel counts as opaque without a scan. Otherwise every pixel is read as
// ARGB32, and one alpha below 255 fails the test.
bool FullyOpaque(const QImage& image) {
  if (!image.hasAlphaChannel()) return true;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x) {
      if (qAlpha(line[x]) != 255) return false;
    }
  }
  return true;
}

// r and b are the last column and last row. For a 1 x 1 image all four corners are the same pixel.
bool KeyAtACorner(const QImage& image, QRgb key) {
  const int r = image.width() - 1, b = image.height() - 1;
  for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(0, b), QPoint(r, b)}) {
    // Only the RGB bits are compared, so a key pixel with any alpha still matches.
    if ((image.pixel(corner) & 0xFFFFFFu) == (key & 0xFFFFFFu)) return true;
  }
  return false;
}

}  // namespace

// The checks run cheapest first. The drawer lookup and the extension test need no drawing. Then
// come the size check and, for bitmaps, the opacity scan and the corner check for the key colour.
platform::Result<QImage> DrawEntry(const ArtworkEntry& entry, const DrawerMap& drawers) {
  const auto drawer = drawers.find({entry.program, entry.resource});
  if (drawer == drawers.end()) return MakeError("nothing draws " + Name(entry));
  // Only alpha-keyed entries are PNGs. Every other key mode, magenta and white included, must be a
  // .bmp.
  const bool png = entry.key == KeyColour::Alpha;
  if (!EndsWith(entry.path, png ? ".png" : ".bmp")) {
    return MakeError(Name(entry) + ": a " + (png ? "picture with alpha is a .png" : "bitmap is a .bmp"));
  }
  QImage image = drawer->second(entry);
  // A null image has width and height 0, so it fails here together with any size mismatch, and the
  // message reports 0 x 0.
  if (image.isNull() || image.width() != entry.width || image.height() != entry.height) {
    return MakeError(Name(entry) + ": drawn at " + std::to_string(image.width()) + " x " +
                     std::to_string(image.height()) + ", the table says " + std::to_string(entry.width) + " x " +
                     std::to_string(entry.height));
  }
  // Each check below returns on its own, so an entry keyed with Alpha skips both the opacity and
  // the corner tests.
  if (!png && !FullyOpaque(image)) return MakeError(Name(entry) + ": a bitmap has no alpha; flatten it first");
  if (entry.key == KeyColour::Magenta && !KeyAtACorner(image, qRgb(255, 0, 255))) {
    return MakeError(Name(entry) + ": keyed with magenta but no corner is magenta");
  }
  if (entry.key == KeyColour::White && !KeyAtACorner(image, qRgb(255, 255, 255))) {
    return MakeError(Name(entry) + ": keyed with white but no corner is white");
  }
  return image;
}

platform::Result<QByteArray> EncodeEntry(const QImage& image, const ArtworkEntry& entry) {
  const bool png = entry.key == KeyColour::Alpha;
  // Converting to RGB32 drops any alpha before the BMP writer runs, and ARGB32 keeps it for PNG.
  QImage out = image.convertToFormat(png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // The dots-per-metre values are set from the drawn image so the encoded file carries the same
  // resolution.
  out.setDotsPerMeterX(image.dotsPerMeterX());
  out.setDotsPerMeterY(image.dotsPerMeterY());
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, png ? "png" : "bmp");
  if (!writer.write(out)) {
    return MakeError(Name(entry) + ": cannot encode: " + writer.errorString().toStdString());
  }
  return bytes;
}

// The table is walked twice. The first loop checks every row before any drawing happens, and the
// second draws and encodes them.
platform::Status RenderAll(const std::vector<ArtworkEntry>& table, const DrawerMap& drawers,
                           const std::string& dataFolder, const std::string& iconFolder) {
  std::set<ArtworkKey> asked;
  std::set<std::string> files;
  for (const ArtworkEntry& entry : table) {
    // A key already in asked means the (program, resource) pair appears twice. The same set is
    // then used to find drawers with no row.
    if (!asked.insert({entry.program, entry.resource}).second) return MakeError(Name(entry) + ": listed twice");
    if (!SafeRelativePath(entry.path)) return MakeError(Name(entry) + ": the path must stay inside its folder");
    // Two distinct rows can still map to one file through the two folders, so the full output path
    // is compared too.
    const std::string file = ArtworkFile(entry, dataFolder, iconFolder);
    if (!files.insert(file).second) return MakeError(Name(entry) + ": another entry writes the same file");
  }
  // This is the reverse check: a drawer registered under a key that no row lists is refused, not
  // silently skipped.
  for (const auto& [key, draw] : drawers) {
    if (!asked.count(key)) {
      return MakeError("a drawing for " + std::string(ProgramSlug(key.first)) + " " + std::to_string(key.second) +
                       " has no table entry");
    }
  }
  // encoded[i] belongs to table[i]. The write loop relies on this index match, so the two loops
  // must keep the table's order.
  std::vector<QByteArray> encoded;
  encoded.reserve(table.size());
  for (const ArtworkEntry& entry : table) {
    auto image = DrawEntry(entry, drawers);
    if (!image) return image.error();
    auto bytes = EncodeEntry(*image, entry);
    if (!bytes) return bytes.error();
    encoded.push_back(std::move(*bytes));
  }
  // Writing starts only here, after every entry has encoded. A drawing or encoding error therefore
  // leaves no file behind. A folder or write error here stops the loop, but files already written
  // stay in place.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const std::string file = ArtworkFile(table[i], dataFolder, iconFolder);
    std::error_code error;
    // create_directories does nothing when the folder already exists. The error_code form returns
    // a failure as a message instead of throwing.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    if (error) return MakeError("cannot create the folder of " + file + ": " + error.message());
    const QByteArray& bytes = encoded[i];
    auto written = platform::files::WriteFileDurably(
        file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!written) return MakeError("cannot write " + file + ": " + written.error().message);
  }
  return platform::Status::Ok();
}

}  // namespace quorvane::artwork
