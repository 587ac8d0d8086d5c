// The key learning page against the simulated capture device: rows by the
// box's answers, two presses per key, the assigned-key and mismatch rules,
// relearning, leaving and coming back, saving through the catalogue, and a
// device that is busy or goes away.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/keydb/KeyFile.h"
#include "tests/wizard/learning/LearningWorld.h"
#include "wizard/learning/KeyLabels.h"
#include "wizard/learning/LearningPage.h"

namespace quorvane::wizard {
namespace {

using namespace std::chrono_literals;
using sim::RemoteKey;
using testing::LearningWorld;

// These are the exact prompt and message texts the page shows, and they are compared as whole
// strings.
constexpr char kDeviceCheck[] = "Initialize device failed. Please check your device in advance.";
constexpr char kDifferent[] = "1st and 2nd are different.";
constexpr char kBusy[] =
    "A resource conflict occurs! The device is used by capture application. Do you want to continue? Click \"Yes\" "
    "to close capture application and continue, or click \"No\" to close Velmora Scheduler.";

// These are the box answers that Enter copies into the sheet data. With every answer left at zero,
// the box is the plain one.
struct Answers {
  int displayMode = 0;
  int digital = 0;
  int hundredKey = 0;
  int inputType = 0;
};

constexpr Answers kPlain{};
// Every answer set to 1 gives every optional row, so the box has fourteen rows.
constexpr Answers kFull{1, 1, 1, 1};

// The digit is offset from k0, so nothing depends on where k0 lies in the enum.
RemoteKey Digit(int d) { return static_cast<RemoteKey>(static_cast<int>(RemoteKey::k0) + d); }

// The remote's key for each row of a box, in row order.
std::vector<RemoteKey> KeysFor(const Answers& answers) {
  std::vector<RemoteKey> keys;
  for (int d = 0; d < 10; ++d) keys.push_back(Digit(d));
  if (answers.inputType == 1) keys.push_back(RemoteKey::kOk);
  keys.push_back(RemoteKey::kPower);
  if (answers.digital == 1 && answers.hundredKey != 0) keys.push_back(RemoteKey::kPlus100);
  if (answers.displayMode == 1) keys.push_back(RemoteKey::kDot);
  return keys;
}

class LearningPageTest : public ::testing::Test {
 protected:
  // Each page is fresh. The close callback records every window class it is asked to close and
  // reports success. The listener counts changes, scrolls and wizard ends, and keeps the latest
  // button mask.
  std::unique_ptr<LearningPage> MakePage() {
    LearningPage::Services services{world.store,
                                    world.texts,
                                    world.loop(),
                                    world.prompts,
                                    world.Capture(),
                                    [this](std::string_view windowClass, auto, std::uint32_t, auto) {
                                      closeRequests.emplace_back(windowClass);
                                      return true;
                                    },
                                    world.Folders()};
    auto page = std::make_unique<LearningPage>(std::move(services));
    page->SetListener(
        {[this] { ++changes; }, [this](unsigned b) { buttons = b; }, [this] { ++scrolls; }, [this] { ++ends; }});
    return page;
  }

  // The answers are copied into the sheet before OnSetActive, because the page builds its rows
  // from them on entry. afresh defaults to true, which is what the preparation page's Next sets.
  void Enter(LearningPage& page, const Answers& answers, bool afresh = true) {
    sheet.deviceName = "Cable";
    sheet.displayMode = answers.displayMode;
    sheet.digital = answers.digital;
    sheet.hundredKey = answers.hundredKey;
    sheet.inputType = answers.inputType;
    sheet.startAfresh = afresh;
    // Later button changes arrive through the listener and land in this same field, so buttons
    // always holds the newest mask.
    buttons = page.OnSetActive(sheet);
  }

  // Both presses of each key.
  void Learn(const std::vector<RemoteKey>& keys) {
    for (RemoteKey key : keys) {
      ASSERT_TRUE(world.Press(key));
      ASSERT_TRUE(world.Press(key));
    }
  }

  std::vector<std::string> Labels(const LearningPage& page) const {
    std::vector<std::string> labels;
    for (const auto& row : page.rows()) labels.push_back(row.label);
    return labels;
  }

  // Every test relies on the catalogue that the world has written, because saving a box reads it
  // and writes it back.
  void SetUp() override { ASSERT_TRUE(world.catalogueWritten); }

  LearningWorld world;
  WizardSheetData sheet;
  unsigned buttons = 0;
  int changes = 0;
  int scrolls = 0;
  int ends = 0;
  std::vector<std::string> closeRequests;
};

// ---- Rows -------------------------------------------------------------------

struct RowsCase {
  const char* name;
  Answers answers;
  std::vector<std::string> extraLabels;  // after #0..#9
};

// For each answer set, the labels are #0 to #9 followed by the optional rows. Entry opens the
// device, offers only Back while keys are missing, and shows no prompt.
TEST_F(LearningPageTest, RowsFollowTheBoxAnswers) {
  const std::vector<RowsCase> cases = {
      {"full box", kFull, {"OK", "Power", "00", "."}},
      {"plain box", kPlain, {"Power"}},
      {"three digits with +100", {0, 1, 1, 0}, {"Power", "00"}},
      {"three digits without +100", {0, 1, 0, 0}, {"Power"}},
      {"four digits keeps HundredKey, no +100 row", {0, 2, 1, 0}, {"Power"}},
      {"OK and dot", {1, 0, 0, 1}, {"OK", "Power", "."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = MakePage();
    Enter(*page, c.answers);
    std::vector<std::string> expected;
    for (int d = 0; d < 10; ++d) expected.push_back("#" + std::to_string(d));
    expected.insert(expected.end(), c.extraLabels.begin(), c.extraLabels.end());
    EXPECT_EQ(Labels(*page), expected);
    EXPECT_EQ(buttons, kButtonBack);
    EXPECT_TRUE(page->deviceOpen());
    EXPECT_TRUE(world.prompts.shown.empty());
  }
}

// The row label and the message label differ only at position 12, where the row shows "00" and
// messages say "+100". Positions 10 to 13 are fixed slots, whatever the box has.
TEST_F(LearningPageTest, ColumnsInstructionAndLabels) {
  auto page = MakePage();
  EXPECT_EQ(page->columnTitles(), (std::vector<std::string>{"Key", "1st", "2nd", "Result"}));
  EXPECT_NE(page->instructionText().find("IR sensor of Q310."), std::string::npos);
  struct LabelCase {
    int position;
    const char* row;
    const char* message;
  };
  for (const LabelCase& c : std::vector<LabelCase>{{0, "#0", "#0"},
                                                   {9, "#9", "#9"},
                                                   {10, "OK", "OK"},
                                                   {11, "Power", "Power"},
                                                   {12, "00", "+100"},
                                                   {13, ".", "."}}) {
    EXPECT_EQ(KeyRowLabel(world.texts, c.position), c.row) << c.position;
    EXPECT_EQ(KeyMessageLabel(world.texts, c.position), c.message) << c.position;
  }
}

// The waiting mark grows by one dot every 500 ms and returns to one dot after three. Once the
// first press is taken, the row shows "O" there, and the dots move on to the second column of the
// same row, which stays selected.
TEST_F(LearningPageTest, WaitingMarksCycleInTheColumnOfTheAwaitedPress) {
  auto page = MakePage();
  Enter(*page, kPlain);
  std::vector<std::string> marks;
  for (int i = 0; i < 4; ++i) {
    world.Wait(500ms);
    marks.push_back(page->rows()[0].first);
  }
  EXPECT_EQ(marks, (std::vector<std::string>{".", "..", "...", "."}));
  ASSERT_TRUE(world.Press(RemoteKey::k0));
  EXPECT_EQ(page->rows()[0].first, "O");
  world.Wait(500ms);
  EXPECT_EQ(page->rows()[0].second, ".");
  EXPECT_EQ(page->selectedRow(), 0);
}

// ---- The stored key set -------------------------------------------------------

struct StoredCase {
  const char* name;
  Answers answers;
  std::vector<std::int32_t> ids;  // by list index
};

// A saved file lists the digits as ids 0 to 9, then one record per slot from 10 up to the last
// slot the box has. Slots the box lacks get a filler record, written 99 in the table and checked
// against kFillerKeyId below, with an empty code. Present keys take ids counting on from 10. For
// example, with OK and dot: OK is 10, Power is 11, +100 is a filler, and dot is 12.
TEST_F(LearningPageTest, StoredSetPutsEveryKeyOnItsPosition) {
  const std::vector<std::int32_t> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  auto with = [&](std::vector<std::int32_t> tail) {
    auto ids = digits;
    ids.insert(ids.end(), tail.begin(), tail.end());
    return ids;
  };
  const std::vector<StoredCase> cases = {
      {"plain box: placeholder at 10, Power id 10", kPlain, with({99, 10})},
      {"full box", kFull, with({10, 11, 12, 13})},
      {"OK and dot: Power id 11, placeholder for +100, dot id 12", {1, 0, 0, 1}, with({10, 11, 99, 12})},
      {"+100 only", {0, 1, 1, 0}, with({99, 10, 11})},
      {"dot only: two placeholders", {1, 0, 0, 0}, with({99, 10, 99, 11})},
  };
  // The remote key expected at list positions 10 to 13, in slot order.
  const std::vector<std::optional<RemoteKey>> keyAt = {RemoteKey::kOk, RemoteKey::kPower, RemoteKey::kPlus100,
                                                       RemoteKey::kDot};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.prompts.shown.clear();
    auto page = MakePage();
    Enter(*page, c.answers);
    Learn(KeysFor(c.answers));
    EXPECT_TRUE(page->complete());
    EXPECT_EQ(buttons, kButtonBack | kButtonNext);
    // Once every row is accepted, the page stops its poll timer.
    EXPECT_FALSE(world.loop().NextTimeout().has_value());  // nothing polls any more

    // Next on a complete page saves the box and steps on. It releases the device, empties the
    // in-memory key set, and clears startAfresh so that coming back keeps the accepted rows. It
    // also hands on the catalogue and model file paths through the sheet.
    const PageMove move = page->OnWizardNext(sheet);
    EXPECT_TRUE(move.allowed);
    EXPECT_EQ(move.step, StepDirection::kNextFromPage);
    EXPECT_FALSE(page->deviceOpen());
    EXPECT_TRUE(page->keySet().empty());
    EXPECT_FALSE(sheet.startAfresh);
    EXPECT_EQ(sheet.cataloguePath, world.dbFolder + "/BoxInfo.xml");
    ASSERT_FALSE(sheet.modelFile.empty());

    const auto stored = keydb::ReadKeyFile(sheet.modelFile);
    ASSERT_TRUE(stored.ok()) << stored.error().message;
    std::vector<std::int32_t> ids;
    for (const auto& record : stored->keys) ids.push_back(record.id);
    EXPECT_EQ(ids, c.ids);
    for (std::size_t p = 0; p < stored->keys.size(); ++p) {
      const auto& record = stored->keys[p];
      // Filler records carry no learned code, so only their empty code is checked.
      if (record.id == keydb::kFillerKeyId) {
        EXPECT_EQ(record.code, keydb::KeyCode{}) << p;
        continue;
      }
      // Positions below 10 hold the digit of the same number, and later positions hold the key
      // from keyAt.
      const auto expected = p < 10 ? std::optional<RemoteKey>(Digit(static_cast<int>(p))) : keyAt[p - 10];
      EXPECT_EQ(LearningWorld::KeyOf(record.code), expected) << "position " << p;
    }
    EXPECT_TRUE(world.prompts.shown.empty());
  }
}

// The two runs learn the same eleven keys and differ only in newSystem. That flag changes the
// expected number of scroll requests from 3 to 4.
TEST_F(LearningPageTest, ScrollsOncePerAcceptedKeyBelowTheVisibleRows) {
  struct ScrollCase {
    bool newSystem;
    int scrolls;
  };
  for (const ScrollCase& c : {ScrollCase{true, 4}, ScrollCase{false, 3}}) {
    scrolls = 0;
    sheet.newSystem = c.newSystem;
    auto page = MakePage();
    Enter(*page, kPlain);
    Learn(KeysFor(kPlain));
    EXPECT_EQ(scrolls, c.scrolls) << "new system " << c.newSystem;
  }
}

// ---- Catalogue ----------------------------------------------------------------

struct CatalogueCase {
  const char* name;
  // prepare changes the catalogue after the five-brand default has been written.
  std::function<void(LearningWorld&)> prepare;
  std::string keyFile;  // empty: nothing written
};

// Numbering examples. When the user brand already lists Cable as 20002.txt, that file is reused.
// When the user brand has only 10000.txt, the box gets 10001.txt. With no user brand, one is added
// and the box gets 50001.txt. When the catalogue cannot be read, has no brands or is missing, Next
// is still allowed but writes no key file.
TEST_F(LearningPageTest, SavingFilesTheBoxInTheUserCatalogue) {
  const std::vector<CatalogueCase> cases = {
      {"five brands without a user brand", [](LearningWorld&) {}, "50001.txt"},
      {"user brand at index 2 already has the box",
       [](LearningWorld& w) {
         auto catalogue = LearningWorld::FiveBrands();
         catalogue.brands[2] = {"User Defined",
                                {{"Not listed", "20000.txt"}, {"Sat", "20001.txt"}, {"Cable", "20002.txt"}}};
         ASSERT_TRUE(w.WriteCatalogue(catalogue));
       },
       "20002.txt"},
      {"user brand without this box",
       [](LearningWorld& w) {
         auto catalogue = LearningWorld::FiveBrands();
         catalogue.brands[1] = {"User Defined", {{"Not listed", "10000.txt"}}};
         ASSERT_TRUE(w.WriteCatalogue(catalogue));
       },
       "10001.txt"},
      {"unreadable catalogue",
       [](LearningWorld& w) { std::ofstream(w.dbFolder + "/BoxInfo.xml", std::ios::trunc) << "<groups"; }, ""},
      {"catalogue without brands", [](LearningWorld& w) { ASSERT_TRUE(w.WriteCatalogue({})); }, ""},
      {"no catalogue", [](LearningWorld& w) { std::filesystem::remove(w.dbFolder + "/BoxInfo.xml"); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Key files left by earlier cases are removed, so the check for "nothing written" sees only
    // this case's output.
    for (const auto& entry : std::filesystem::directory_iterator(world.dbFolder)) {
      if (entry.path().extension() == ".txt") std::filesystem::remove(entry.path());
    }
    ASSERT_TRUE(world.WriteCatalogue(LearningWorld::FiveBrands()));
    c.prepare(world);
    // modelFile is preset so that the cases which write nothing can show the field is left as it
    // was.
    sheet.modelFile = "/earlier/10001.txt";
    auto page = MakePage();
    Enter(*page, kPlain);
    Learn(KeysFor(kPlain));
    ASSERT_TRUE(page->OnWizardNext(sheet).allowed);
    if (c.keyFile.empty()) {
      EXPECT_EQ(sheet.modelFile, "/earlier/10001.txt");
      bool anyKeyFile = false;
      for (const auto& entry : std::filesystem::directory_iterator(world.dbFolder)) {
        anyKeyFile = anyKeyFile || entry.path().extension() == ".txt";
      }
      EXPECT_FALSE(anyKeyFile);
      continue;
    }
    EXPECT_EQ(sheet.modelFile, world.dbFolder + "/" + c.keyFile);
    EXPECT_TRUE(std::filesystem::is_regular_file(sheet.modelFile));
    const auto catalogue = keydb::LoadCatalogue(world.dbFolder + "/BoxInfo.xml");
    ASSERT_TRUE(catalogue.ok());
    bool listed = false;
    // The box counts as listed only when a model named Cable with the expected file sits under the
    // "User Defined" brand.
    for (const auto& brand : catalogue->brands) {
      for (const auto& model : brand.models)
        listed = listed || (brand.name == "User Defined" && model.name == "Cable" && model.file == c.keyFile);
    }
    EXPECT_TRUE(listed);
  }
  // The new user brand comes last, with its placeholder first.
  ASSERT_TRUE(world.WriteCatalogue(LearningWorld::FiveBrands()));
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn(KeysFor(kPlain));
  ASSERT_TRUE(page->OnWizardNext(sheet).allowed);
  const auto catalogue = keydb::LoadCatalogue(world.dbFolder + "/BoxInfo.xml");
  ASSERT_TRUE(catalogue.ok());
  ASSERT_EQ(catalogue->brands.size(), 6u);
  EXPECT_EQ(catalogue->brands[5],
            (keydb::CChannelGroup{"User Defined", {{"Not listed", "50000.txt"}, {"Cable", "50001.txt"}}}));
}

// ---- Assigned keys and mismatches -------------------------------------------------

TEST_F(LearningPageTest, AKeyThatIsStoredAlreadyIsRefusedWithItsLabel) {
  // A press whose code equals a code already stored is refused with a prompt naming that key's
  // row. The row gets no mark, and the page keeps waiting for the first press.
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0, RemoteKey::k1});

  // First press on the row of #2 is the remote's 1.
  ASSERT_TRUE(world.Press(RemoteKey::k1));
  EXPECT_EQ(world.prompts.Texts(), (std::vector<std::string>{"This key has been assigned to #1!"}));
  EXPECT_EQ(page->acceptedCount(), 2);
  EXPECT_EQ(page->phase(), LearningPage::Capture::kFirst);
  EXPECT_NE(page->rows()[2].first, "O");

  // Second press on the row is the remote's 0: refused too, both marks go.
  ASSERT_TRUE(world.Press(RemoteKey::k2));
  EXPECT_EQ(page->rows()[2].first, "O");
  ASSERT_TRUE(world.Press(RemoteKey::k0));
  EXPECT_EQ(world.prompts.Texts().back(), "This key has been assigned to #0!");
  EXPECT_EQ(page->rows()[2].first, "");
  EXPECT_EQ(page->rows()[2].second, "");
  EXPECT_EQ(page->acceptedCount(), 2);
  EXPECT_FALSE(page->messageShown());

  // A correct pair is then accepted normally. The two prompts are the only ones raised.
  Learn({RemoteKey::k2});
  EXPECT_EQ(page->acceptedCount(), 3);
  EXPECT_EQ(page->rows()[2].result, "V");
  EXPECT_EQ(world.prompts.shown.size(), 2u);
}

struct PairCase {
  const char* name;
  RemoteKey failedFirst, failedSecond, first, second;
  bool accepted;
  std::optional<RemoteKey> stored;
};

// After a mismatched pair, both marks are cleared and "different" is shown, but the pair is
// remembered. The next pair is accepted if its second press equals either remembered press, even
// when its own first press differs, and the second press's code is stored. For example, 0 then 5,
// followed by 3 then 5, stores 5.
TEST_F(LearningPageTest, AFailedPairThenAMatchingPressIsAccepted) {
  const std::vector<PairCase> cases = {
      {"second press matches the failed first", RemoteKey::k0, RemoteKey::k5, RemoteKey::k3, RemoteKey::k0, true,
       RemoteKey::k0},
      {"second press matches the failed second", RemoteKey::k0, RemoteKey::k5, RemoteKey::k3, RemoteKey::k5, true,
       RemoteKey::k5},
      {"neither matches", RemoteKey::k0, RemoteKey::k5, RemoteKey::k3, RemoteKey::k4, false, std::nullopt},
      {"a clean pair", RemoteKey::k0, RemoteKey::k5, RemoteKey::k0, RemoteKey::k0, true, RemoteKey::k0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    world.prompts.shown.clear();
    auto page = MakePage();
    Enter(*page, kPlain);
    ASSERT_TRUE(world.Press(c.failedFirst));
    ASSERT_TRUE(world.Press(c.failedSecond));
    EXPECT_TRUE(page->messageShown());
    EXPECT_EQ(page->messageText(), kDifferent);
    EXPECT_EQ(page->rows()[0].first, "");
    EXPECT_EQ(page->rows()[0].second, "");
    EXPECT_EQ(page->acceptedCount(), 0);

    ASSERT_TRUE(world.Press(c.first));
    EXPECT_FALSE(page->messageShown());  // the next first press hides the line
    ASSERT_TRUE(world.Press(c.second));
    // When the pair is not accepted, the mismatch line is shown again for the new pair.
    EXPECT_EQ(page->acceptedCount(), c.accepted ? 1 : 0);
    EXPECT_EQ(page->messageShown(), !c.accepted);
    if (c.stored) {
      ASSERT_EQ(page->keySet().size(), 1u);
      EXPECT_EQ(LearningWorld::KeyOf(page->keySet()[0].code), c.stored);
      EXPECT_EQ(page->rows()[0].result, "V");
    }
    EXPECT_TRUE(world.prompts.shown.empty());
  }
}

// The remembered pair is used up once it lets a key through, so the next failed pair is judged as
// a plain mismatch.
TEST_F(LearningPageTest, AfterAKeyAcceptedThroughTheFailedPairTheNextMismatchIsShownAtOnce) {
  auto page = MakePage();
  Enter(*page, kPlain);
  for (RemoteKey key : {RemoteKey::k0, RemoteKey::k5, RemoteKey::k3, RemoteKey::k0}) ASSERT_TRUE(world.Press(key));
  ASSERT_EQ(page->acceptedCount(), 1);
  // Row #1: the second press is the stored 0, which would otherwise raise
  // the assigned box; the remembered pair is spent.
  ASSERT_TRUE(world.Press(RemoteKey::k1));
  ASSERT_TRUE(world.Press(RemoteKey::k0));
  EXPECT_TRUE(page->messageShown());
  EXPECT_TRUE(world.prompts.shown.empty());
  EXPECT_EQ(page->acceptedCount(), 1);
  // A fresh failed pair is remembered again.
  ASSERT_TRUE(world.Press(RemoteKey::k2));
  ASSERT_TRUE(world.Press(RemoteKey::k1));
  EXPECT_EQ(page->acceptedCount(), 2);
  EXPECT_EQ(LearningWorld::KeyOf(page->keySet()[1].code), RemoteKey::k1);
}

// ---- Relearning ---------------------------------------------------------------------

TEST_F(LearningPageTest, DoubleClickRelearnsAnAcceptedKeyAndLearningGoesOn) {
  // Double-clicking a row that is not yet accepted, or a negative row, does nothing and shows no
  // prompt.
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0, RemoteKey::k1, RemoteKey::k2, RemoteKey::k3});

  page->OnRowDoubleClicked(4);  // not accepted yet: nothing
  page->OnRowDoubleClicked(-1);
  EXPECT_TRUE(world.prompts.shown.empty());

  // A Yes to the relearn question clears that row's result and selects it. Further double-clicks
  // are ignored until this relearn ends.
  world.prompts.answers = {true};
  page->OnRowDoubleClicked(1);
  EXPECT_EQ(world.prompts.Texts(), (std::vector<std::string>{"Do you want to learn this item again"}));
  EXPECT_TRUE(page->relearnRunning());
  EXPECT_EQ(page->rows()[1].result, "");
  EXPECT_EQ(page->selectedRow(), 1);
  page->OnRowDoubleClicked(2);  // one relearn at a time
  EXPECT_EQ(world.prompts.shown.size(), 1u);

  // The remote's 0 is stored on row #0: refused.
  ASSERT_TRUE(world.Press(RemoteKey::k0));
  EXPECT_EQ(world.prompts.Texts().back(), "This key has been assigned to #0!");
  // The key's own old code is not "assigned": it may be learned again.
  ASSERT_TRUE(world.Press(RemoteKey::k1));
  ASSERT_TRUE(world.Press(RemoteKey::k7));
  EXPECT_TRUE(page->messageShown());
  ASSERT_TRUE(world.Press(RemoteKey::k8));
  ASSERT_TRUE(world.Press(RemoteKey::k7));  // matches the failed pair
  EXPECT_FALSE(page->relearnRunning());
  EXPECT_EQ(page->rows()[1].result, "V");
  EXPECT_EQ(LearningWorld::KeyOf(page->keySet()[1].code), RemoteKey::k7);
  EXPECT_EQ(page->keySet()[1].id, 1);
  EXPECT_EQ(page->acceptedCount(), 4);

  // Learning takes up the row of #4 again.
  world.Wait(500ms);
  Learn({RemoteKey::k4});
  EXPECT_EQ(page->acceptedCount(), 5);
  EXPECT_EQ(LearningWorld::KeyOf(page->keySet()[4].code), RemoteKey::k4);
}

// A No leaves the key as it was but still selects the row. Learning carries on with row #2.
TEST_F(LearningPageTest, DeclinedRelearnSelectsTheRowAndKeepsLearning) {
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0, RemoteKey::k1});
  world.prompts.answers = {false};
  page->OnRowDoubleClicked(0);
  EXPECT_FALSE(page->relearnRunning());
  EXPECT_EQ(page->selectedRow(), 0);
  Learn({RemoteKey::k2});
  EXPECT_EQ(page->acceptedCount(), 3);
}

// Row 10 is Power on a plain box. In the saved file it lands on record 11, because record 10 is
// the OK filler. Next stays allowed, and the saved file has the new code.
TEST_F(LearningPageTest, RelearnAfterCompletionKeepsNextAndStoresTheNewCode) {
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn(KeysFor(kPlain));
  ASSERT_TRUE(page->complete());
  world.prompts.answers = {true};
  page->OnRowDoubleClicked(10);  // Power
  Learn({RemoteKey::kMute});
  EXPECT_FALSE(page->relearnRunning());
  ASSERT_TRUE(page->OnWizardNext(sheet).allowed);
  const auto stored = keydb::ReadKeyFile(sheet.modelFile);
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->keys.size(), 12u);
  EXPECT_EQ(LearningWorld::KeyOf(stored->keys[11].code), RemoteKey::kMute);
}

// ---- Leaving and coming back ----------------------------------------------------------

TEST_F(LearningPageTest, BackAsksAndOnlyYesClearsTheKeys) {
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0, RemoteKey::k1});

  world.prompts.answers = {false};
  PageMove move = page->OnWizardBack(sheet);
  EXPECT_FALSE(move.allowed);
  EXPECT_EQ(world.prompts.Texts(),
            (std::vector<std::string>{"All learned buttons will be cleared. Do you want to continue it?"}));
  EXPECT_EQ(page->acceptedCount(), 2);
  world.Wait(1s);
  Learn({RemoteKey::k2});  // learning goes on after No
  EXPECT_EQ(page->acceptedCount(), 3);

  world.prompts.answers = {true};
  move = page->OnWizardBack(sheet);
  EXPECT_TRUE(move.allowed);
  EXPECT_EQ(move.step, StepDirection::kBackFromPage);
  EXPECT_EQ(page->acceptedCount(), 0);
  EXPECT_TRUE(page->keySet().empty());
  EXPECT_FALSE(page->deviceOpen());
  EXPECT_FALSE(world.loop().NextTimeout().has_value());  // no timer left

  // Next from the preparation page starts afresh; so does this entry.
  Enter(*page, kPlain);
  for (const auto& row : page->rows()) EXPECT_EQ(row.result, "");
  EXPECT_EQ(buttons, kButtonBack);
}

// After a save, entry without startAfresh shows all 14 rows as "O", "O", "V" and offers Next
// without opening the device. Double-clicks are ignored while the device is closed.
TEST_F(LearningPageTest, ReenteringFromTheTestPageShowsEveryKeyAcceptedWithoutTheDevice) {
  auto page = MakePage();
  Enter(*page, kFull);
  Learn(KeysFor(kFull));
  ASSERT_TRUE(page->OnWizardNext(sheet).allowed);
  const std::string saved = sheet.modelFile;
  const auto savedTime = std::filesystem::last_write_time(saved);

  // Back from the power test.
  Enter(*page, kFull, /*afresh=*/false);
  EXPECT_EQ(buttons, kButtonBack | kButtonNext);
  EXPECT_FALSE(page->deviceOpen());
  ASSERT_EQ(page->rowCount(), 14);
  for (const auto& row : page->rows()) {
    EXPECT_EQ(row.first + row.second + row.result, "OOV") << row.label;
  }
  page->OnRowDoubleClicked(3);  // no device: no relearn
  EXPECT_TRUE(world.prompts.shown.empty());

  // Next again writes nothing new and hands on the same file.
  ASSERT_TRUE(page->OnWizardNext(sheet).allowed);
  EXPECT_EQ(sheet.modelFile, saved);
  EXPECT_EQ(std::filesystem::last_write_time(saved), savedTime);

  // After a failed test the preparation page's Next starts afresh.
  Enter(*page, kFull, /*afresh=*/true);
  EXPECT_EQ(page->acceptedCount(), 0);
  EXPECT_EQ(buttons, kButtonBack);
  EXPECT_TRUE(page->deviceOpen());
}

// The cancel question pauses learning by releasing the device, even while row #1 is half done. A
// No reopens the device and keeps row #1's first mark, so one more press of 1 completes that row.
TEST_F(LearningPageTest, CancelDeclinedTakesLearningUpAgain) {
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0});
  ASSERT_TRUE(world.Press(RemoteKey::k1));  // first press of #1
  // The sheet asks whether to end: learning stops while the question is open.
  page->OnCancelQuestion(sheet);
  EXPECT_FALSE(page->deviceOpen());
  world.Wait(2s);
  page->OnCancelAnswered(sheet, false);
  EXPECT_TRUE(page->deviceOpen());
  EXPECT_EQ(page->rows()[0].result, "V");
  EXPECT_EQ(page->rows()[1].first, "O");
  ASSERT_TRUE(world.Press(RemoteKey::k1));
  EXPECT_EQ(page->acceptedCount(), 2);

  // Yes ends the wizard: the device stays released.
  page->OnCancelQuestion(sheet);
  page->OnCancelAnswered(sheet, true);
  EXPECT_FALSE(page->deviceOpen());
}

// ---- The device -------------------------------------------------------------------------

TEST_F(LearningPageTest, NoDeviceOnEntryShowsTheCheckBoxAndStays) {
  // With the port unplugged, entry shows the device-check prompt once and still builds the eleven
  // rows. It stays on Back only and does not retry, even after ten seconds.
  world.port->unplugged = true;
  auto page = MakePage();
  Enter(*page, kPlain);
  EXPECT_EQ(world.prompts.Texts(), (std::vector<std::string>{kDeviceCheck}));
  EXPECT_EQ(buttons, kButtonBack);
  EXPECT_FALSE(page->deviceOpen());
  EXPECT_EQ(page->rowCount(), 11);
  world.Wait(10s);
  EXPECT_EQ(world.prompts.shown.size(), 1u);
}

TEST_F(LearningPageTest, BusyDeviceAsksAndWaitsForTheCaptureApplicationToClose) {
  // A busy device raises the conflict prompt. A Yes asks both capture windows to close, in the
  // order listed. prompts.during frees the device while the prompt is open, so it can be opened
  // after the waits.
  world.hardware->SetOccupied(true);
  // Yes: the capture applications are asked to close; one has gone when
  // the wait is over.
  world.prompts.answers = {true};
  world.prompts.during = [this] { world.hardware->SetOccupied(false); };
  auto page = MakePage();
  Enter(*page, kPlain);
  EXPECT_EQ(world.prompts.Texts(), (std::vector<std::string>{kBusy}));
  EXPECT_EQ(closeRequests, (std::vector<std::string>{"@#CCaptureModuleMainWindow#@", "TotalMedia2FDVDPlayerFrame"}));
  world.Wait(2s);
  world.Wait(1s);
  // Learning works once the device is free, and the wizard is not ended.
  Learn({RemoteKey::k0});
  EXPECT_EQ(page->acceptedCount(), 1);
  EXPECT_EQ(ends, 0);
}

TEST_F(LearningPageTest, BusyDeviceAndNoEndsTheWizard) {
  // A No to the conflict prompt ends the wizard once, leaves the device closed, and never retries.
  world.hardware->SetOccupied(true);
  world.prompts.answers = {false};
  auto page = MakePage();
  Enter(*page, kPlain);
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(page->deviceOpen());
  world.Wait(30s);
  EXPECT_EQ(world.prompts.shown.size(), 1u);
  EXPECT_EQ(ends, 1);
}

TEST_F(LearningPageTest, ADeviceThatStaysAwayIsGivenUpAfterBoundedRetries) {
  // A device that goes away mid-learning is retried for a while and then given up. That gives one
  // device-check prompt, a released device, no timer, and the accepted key kept.
  auto page = MakePage();
  Enter(*page, kPlain);
  Learn({RemoteKey::k0});
  world.port->unplugged = true;
  world.Wait(60s);
  EXPECT_EQ(world.prompts.Texts(), (std::vector<std::string>{kDeviceCheck}));
  EXPECT_FALSE(page->deviceOpen());
  EXPECT_FALSE(world.loop().NextTimeout().has_value());
  EXPECT_EQ(page->acceptedCount(), 1);

  // Plugged in again: coming back to the page picks it up.
  world.port->unplugged = false;
  // Re-entry without startAfresh opens the device again and carries on from row #1.
  Enter(*page, kPlain, /*afresh=*/false);
  EXPECT_TRUE(page->deviceOpen());
  Learn({RemoteKey::k1});
  EXPECT_EQ(page->acceptedCount(), 2);
}

TEST_F(LearningPageTest, ReadsThatFailNowAndThenAreRecoveredSilently) {
  // Three failing reads are absorbed without a prompt and without releasing the device. Learning
  // afterwards works as usual.
  auto page = MakePage();
  Enter(*page, kPlain);
  world.port->failingReads = 3;
  world.Wait(5s);
  Learn({RemoteKey::k0, RemoteKey::k1});
  EXPECT_EQ(page->acceptedCount(), 2);
  EXPECT_TRUE(world.prompts.shown.empty());
  EXPECT_TRUE(page->deviceOpen());
}

}  // namespace
}  // namespace quorvane::wizard
