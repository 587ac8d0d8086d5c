// What the build put into share/: every table entry as a file of its size
// and format, keyed where the table says, and the tool draws the same bytes
// on every run.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/artwork/ArtworkTable.h"
#include "tests/support/TempDir.h"

namespace quorvane::artwork {
namespace {

// An unset variable gives an empty string, which the callers assert against or report.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A missing file reads as an empty string.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every run writes a few hundred files durably; in memory a flush is free.
std::string ScratchBase() {
  return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
}

struct ToolRun {
  // Stays −1 when the tool was not run or did not exit normally.
  int status = -1;
  std::string err;
};

// The tool as the build runs it. Leak reports are off as in the build: the
// font and graphics libraries keep memory until exit.
ToolRun Tool(const std::vector<std::string>& args, const std::string& scratch) {
  const std::string tool = Env("QUORVANE_ARTWORK");
  ToolRun run;
  if (tool.empty()) {
    ADD_FAILURE() << "QUORVANE_ARTWORK is not set";
    return run;
  }
  const std::string errFile = scratch + "/stderr";
  // The child sends stderr to a file in scratch, which the parent reads after waitpid. The
  // offscreen platform lets Qt draw without a display, and exit status 127 means execv failed.
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen(errFile.c_str(), "w", stderr);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(tool.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = Bytes(errFile);
  return run;
}

class ArtworkOutputTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so data and icons derive from built. If the variable
  // were unset they would lie under the root, which the first test guards against.
  std::string built = Env("QUORVANE_BINARY_DIR");
  std::string data = built + "/share/quorvane";
  std::string icons = built + "/share/icons";
};

TEST_F(ArtworkOutputTest, EveryEntryIsBuiltAtItsSizeInItsFormat) {
  ASSERT_FALSE(built.empty());
  for (const ArtworkEntry& e : ArtworkTable()) {
    const std::string file = ArtworkFile(e, data, icons);
    SCOPED_TRACE(file);
    struct stat st {};
    // lstat rather than stat, so a link at the name fails S_ISREG instead of being followed.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    QImageReader reader(QString::fromStdString(file));
    // Only alpha-keyed entries are PNG; every other entry must be BMP.
    const bool png = e.key == KeyColour::Alpha;
    EXPECT_EQ(reader.format(), png ? QByteArray("png") : QByteArray("bmp"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(e.width, e.height));
    if (png) {
      EXPECT_TRUE(image.hasAlphaChannel());
      EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "icons stand on a transparent corner";
    } else {
      // Byte 28 of a BMP header holds the bits per pixel, so the first 30 bytes must exist before
      // reading it.
      const std::string head = Bytes(file).substr(0, 30);
      ASSERT_EQ(head.size(), 30u);
      EXPECT_EQ(static_cast<unsigned char>(head[28]), 24) << "24-bit colour";
    }
  }
}

TEST_F(ArtworkOutputTest, KeyedEntriesCarryTheirKeyAtACorner) {
  for (const ArtworkEntry& e : ArtworkTable()) {
    // Alpha-keyed PNG entries are checked in the previous test, so only the magenta and white keys
    // are tested here.
    if (e.key != KeyColour::Magenta && e.key != KeyColour::White) continue;
    const QImage image(QString::fromStdString(ArtworkFile(e, data, icons)));
    ASSERT_FALSE(image.isNull()) << e.path;
    // Alpha is masked off so that only RGB is compared. One of the four corners carrying the key
    // is enough.
    const QRgb key = e.key == KeyColour::Magenta ? 0xFF00FFu : 0xFFFFFFu;
    bool keyed = false;
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(e.width - 1, 0), QPoint(0, e.height - 1), QPoint(e.width - 1, e.height - 1)}) {
      keyed = keyed || (image.pixel(corner) & 0xFFFFFFu) == key;
    }
    EXPECT_TRUE(keyed) << e.path;
    // Something is drawn: not every pixel is the key.
    const QImage opaque = image.convertToFormat(QImage::Format_RGB32);
    bool drawn = false;
    for (int y = 0; y < opaque.height() && !drawn; ++y) {
      for (int x = 0; x < opaque.width() && !drawn; ++x) drawn = (opaque.pixel(x, y) & 0xFFFFFFu) != key;
    }
    EXPECT_TRUE(drawn) << e.path;
  }
}

// The skin engine stretches a band's last row and column with white
// transparent, so the bands hold no pure white there.
TEST_F(ArtworkOutputTest, SkinBandsStretchWithoutHoles) {
  // Checks every pixel of the last row and the last column of each scheduler skin band.
  for (const int resource : {res::kSkinTop, res::kSkinFill, res::kSkinBottom}) {
    const ArtworkEntry* e = FindArtwork(ArtworkProgram::Scheduler, resource);
    ASSERT_NE(e, nullptr);
    const QImage image(QString::fromStdString(ArtworkFile(*e, data, icons)));
    ASSERT_FALSE(image.isNull()) << e->path;
    for (int x = 0; x < image.width(); ++x) {
      EXPECT_NE(image.pixel(x, image.height() - 1) & 0xFFFFFFu, 0xFFFFFFu) << e->path << " x " << x;
    }
    for (int y = 0; y < image.height(); ++y) {
      EXPECT_NE(image.pixel(image.width() - 1, y) & 0xFFFFFFu, 0xFFFFFFu) << e->path << " y " << y;
    }
  }
}

TEST_F(ArtworkOutputTest, TwoRunsAndTheBuildHoldTheSameBytes) {
  // Two fresh folders, so the second run cannot reuse the first run's files.
  testing::TempDir first(ScratchBase()), second(ScratchBase());
  for (const testing::TempDir* dir : {&first, &second}) {
    const ToolRun run = Tool({dir->File("share/quorvane"), dir->File("share/icons")}, dir->path());
    ASSERT_EQ(run.status, 0) << run.err;
  }
  for (const ArtworkEntry& e : ArtworkTable()) {
    const std::string a = Bytes(ArtworkFile(e, first.File("share/quorvane"), first.File("share/icons")));
    const std::string b = Bytes(ArtworkFile(e, second.File("share/quorvane"), second.File("share/icons")));
    // Two empty files would compare equal, so emptiness fails first.
    ASSERT_FALSE(a.empty()) << e.path;
    EXPECT_TRUE(a == b) << e.path << " differs between two runs";
    EXPECT_TRUE(a == Bytes(ArtworkFile(e, data, icons))) << e.path << " differs from the build's";
  }
  // Without an icon folder the icons go beside the data folder.
  testing::TempDir third(ScratchBase());
  // Only the data folder is passed, so the icons must land in share/icons beside it.
  ASSERT_EQ(Tool({third.File("share/quorvane")}, third.path()).status, 0);
  const ArtworkEntry* icon = FindArtwork(ArtworkProgram::Keywise, res::kProgramIcon48);
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(std::filesystem::is_regular_file(third.File("share/icons/" + icon->path)));
}

TEST_F(ArtworkOutputTest, TheContactSheetIsOnePicture) {
  testing::TempDir dir(ScratchBase());
  const ToolRun run = Tool({"--sheet", dir.File("sheet.png")}, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  QImageReader reader(QString::fromStdString(dir.File("sheet.png")));
  EXPECT_EQ(reader.format(), QByteArray("png"));
  const QImage sheet = reader.read();
  ASSERT_FALSE(sheet.isNull());
  // The sheet must come out taller than it is wide.
  EXPECT_GT(sheet.height(), sheet.width());
}

TEST_F(ArtworkOutputTest, RefusesBadCallsWithAReason) {
  testing::TempDir dir(ScratchBase());
  std::ofstream(dir.File("plain-file")) << "x";
  // Wrong argument counts and unknown options exit 2 with usage text. A data folder path that is a
  // plain file exits 1.
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{}, 2, "usage"},
      {{"--sheet"}, 2, "usage"},
      {{"--unknown", "x"}, 2, "usage"},
      {{"a", "b", "c"}, 2, "usage"},
      {{dir.File("plain-file"), dir.File("icons")}, 1, "cannot create the folder"},
  };
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // After being refused, the tool has left the plain file's content unchanged.
  EXPECT_EQ(Bytes(dir.File("plain-file")), "x");
}

}  // namespace
}  // namespace quorvane::artwork
