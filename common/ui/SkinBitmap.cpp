#include "common/ui/SkinBitmap.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "platform/files/BoundedRead.h"

namespace quorvane::ui {
namespace {

// A small file can still claim a huge picture; refuse before decoding.
constexpr int kMaxSide = 8192;
constexpr int kMaxDecodedMegabytes = 64;

}  // namespace

platform::Result<QImage> LoadSkinBitmap(const std::string& path) {
  auto bytes = platform::files::ReadRegularFile(path, kMaxSkinBitmapBytes);
  if (!bytes) return bytes.error();
  QByteArray data = QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  // The format is taken from the content, so a PNG named .bmp loads too.
  QImageReader reader(&buffer);
  reader.setAllocationLimit(kMaxDecodedMegabytes);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide)) {
    return platform::MakeError(path + ": picture too large");
  }
  QImage image = reader.read();
  if (image.isNull()) return platform::MakeError(path + ": not a picture (" + reader.errorString().toStdString() + ")");
  return image;
}

}  // namespace quorvane::ui
