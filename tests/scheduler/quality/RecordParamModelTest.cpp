// The bit-rate dialog's rules: what it shows at start, the immediate writes
// of a mode change, slider and edit box, OK, and the editor's derivation
// after OK.

#include "scheduler/quality/RecordParamModel.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/common/ui/ShippedLanguage.h"

namespace quorvane::scheduler {
namespace {

// A new schedule's quality: constant, no average yet, audio code 64.
QualityValues NewSchedule() { return QualityValues{1, 0, 0, 0, 64}; }

// QualityValues are listed as bIsCbr, average, maximum, minimum and audio code; mode index 1 is
// constant and 0 variable, matching bIsCbr.
TEST(RecordParamModelTest, StartShowsTheSchedulesValuesInTheRangeOfItsSourceAndMode) {
  struct Case {
    const char* name;
    QualityValues quality;
    int source;
    int modeIndex, audioIndex, minimum, maximum, position;
  };
  // Ranges by source and mode: constant S-Video and composite 2000..10000, constant YPbPr
  // 6000..20000, variable S-Video and composite 3000..6000. An average of 0 puts the slider at the
  // mode's default, 8000, 15000 or 5000.
  const Case cases[] = {
      {"new schedule, S-Video", NewSchedule(), kSourceSVideo, 1, 6, 2000, 10000, 8000},
      {"new schedule, YPbPr", NewSchedule(), kSourceYPbPr, 1, 6, 6000, 20000, 15000},
      {"variable composite", {0, 5500, 0, 0, 8}, kSourceComposite, 0, 3, 3000, 6000, 5500},
      {"no audio code gives 128 Kbps", {0, 0, 0, 0, 0}, kSourceComposite, 0, 3, 3000, 6000, 5000},
      {"unknown audio code selects nothing", {1, 9000, 0, 0, 3}, kSourceComposite, 1, -1, 2000, 10000, 9000},
      {"mode other than 0 or 1 selects nothing", {7, 9000, 0, 0, 512}, kSourceComposite, -1, 9, 2000, 10000, 9000},
      // The slider cannot stand outside its range.
      {"average above the range", {0, 15000, 0, 0, 64}, kSourceSVideo, 0, 6, 3000, 6000, 6000},
      {"average below the range", {1, 1000, 0, 0, 64}, kSourceYPbPr, 1, 6, 6000, 20000, 6000},
      // A source the table lacks keeps the initial range.
      {"unknown source", {1, 0, 0, 0, 64}, 3, 1, 6, 6000, 10000, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QualityValues quality = c.quality;
    // The model writes into the caller's values, so the local copy is what the later checks read.
    RecordParamModel model = RecordParamModel::ForEditor(quality, c.source);
    model.Start();
    // Index -1 means nothing selected; a stored mode that is neither 0 nor 1 still gets the
    // constant range.
    EXPECT_EQ(model.modeIndex(), c.modeIndex);
    EXPECT_EQ(model.audioIndex(), c.audioIndex);
    EXPECT_EQ(model.sliderMinimum(), c.minimum);
    EXPECT_EQ(model.sliderMaximum(), c.maximum);
    // A stored average outside the range is clamped: 15000 in 3000..6000 shows as 6000, 1000 in
    // 6000..20000 as 6000.
    EXPECT_EQ(model.position(), c.position);
    EXPECT_EQ(model.editText(), std::to_string(c.position));
    // Opening writes nothing.
    EXPECT_EQ(quality, c.quality);
  }
}

TEST(RecordParamModelTest, ModeChangeWritesAtOnceAndOnlyAChangeResetsTheRates) {
  QualityValues quality = NewSchedule();
  quality.lVideoAverageBitRate = 9000;
  RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceSVideo);
  model.Start();
  ASSERT_EQ(model.position(), 9000);

  struct Step {
    int index;
    int minimum, maximum, position;
    QualityValues after;
  };
  // Re-picking the current mode writes only bIsCbr; a real change replaces the average with the
  // new mode's default and writes that range's ends as maximum and minimum.
  const Step steps[] = {
      // Picking the mode it already has: bIsCbr written, the rates stay.
      {1, 2000, 10000, 9000, {1, 9000, 0, 0, 64}},
      // Constant to variable: 3000..6000, average 5000, all three written.
      {0, 3000, 6000, 5000, {0, 5000, 6000, 3000, 64}},
      {0, 3000, 6000, 5000, {0, 5000, 6000, 3000, 64}},
      // And back: 2000..10000 and 8000.
      {1, 2000, 10000, 8000, {1, 8000, 10000, 2000, 64}},
      // Out of the list: ignored.
      {2, 2000, 10000, 8000, {1, 8000, 10000, 2000, 64}},
      {-1, 2000, 10000, 8000, {1, 8000, 10000, 2000, 64}},
  };
  // The steps run in order on one model, so each starts from the previous step's state.
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << "mode " << s.index);
    // Indexes outside the two-entry list change neither the model nor the values.
    model.ChangeMode(s.index);
    EXPECT_EQ(model.sliderMinimum(), s.minimum);
    EXPECT_EQ(model.sliderMaximum(), s.maximum);
    EXPECT_EQ(model.position(), s.position);
    EXPECT_EQ(model.editText(), std::to_string(s.position));
    // Written without OK: a cancelled dialog leaves exactly this.
    EXPECT_EQ(quality, s.after);
  }
}

TEST(RecordParamModelTest, ModeChangeWithYPbPrUsesItsRows) {
  QualityValues quality{0, 12000, 0, 0, 64};
  RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceYPbPr);
  model.Start();
  // Variable YPbPr uses 8000..13000, so 12000 stays in range.
  EXPECT_EQ(model.sliderMinimum(), 8000);
  EXPECT_EQ(model.sliderMaximum(), 13000);
  model.ChangeMode(RecordParamModel::kModeConstant);
  // Switching to constant writes YPbPr's constant default 15000 with bounds 20000 and 6000.
  EXPECT_EQ(quality, (QualityValues{1, 15000, 20000, 6000, 64}));
  EXPECT_EQ(model.position(), 15000);
}

TEST(RecordParamModelTest, EditBoxMovesTheSliderOnlyWithinItsRange) {
  struct Case {
    const char* text;
    int position;  // slider afterwards, from 8000 in 2000..10000
  };
  // Range 2000..10000 starting at 8000; the text is read as EditInteger reads it and only an
  // in-range result moves the slider: "7000abc" reads 7000, "-5000" lies below, and
  // "99999999999999" saturates to INT_MAX, above.
  const Case cases[] = {
      {"12000", 8000}, {"9500", 9500},  {"2000", 2000}, {"10000", 10000}, {"1999", 8000},
      {"10001", 8000}, {"  7000", 7000}, {"7000abc", 7000}, {"+3000", 3000}, {"-5000", 8000},
      {"abc", 8000},   {"", 8000},       {"99999999999999", 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    QualityValues quality = NewSchedule();
    RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceComposite);
    model.Start();
    model.EditChanged(c.text);
    EXPECT_EQ(model.position(), c.position);
    // The edit box keeps what was typed.
    EXPECT_EQ(model.editText(), c.text);
  }
}

TEST(RecordParamModelTest, OkStoresTheSliderPositionNotTheTypedValue) {
  QualityValues quality = NewSchedule();
  RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceSVideo);
  model.Start();
  // Moving the slider rewrites the edit text.
  model.MoveSlider(9100);
  EXPECT_EQ(model.editText(), "9100");
  // 12000 is out of range, so the slider stays at 9100 while the box shows the typed text.
  model.EditChanged("12000");
  model.SelectAudio(0);
  // Ok writes the slider position and the first audio entry as code 1; maximum and minimum stay 0.
  model.Ok();
  EXPECT_EQ(quality, (QualityValues{1, 9100, 0, 0, 1}));
}

TEST(RecordParamModelTest, OkWithoutSelectionsKeepsAudioAndMeansConstant) {
  QualityValues quality{0, 4000, 0, 0, 3};
  RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceComposite);
  model.Start();
  // -1 clears the audio selection, so Ok keeps the stored code 3.
  model.SelectAudio(-1);
  model.Ok();
  EXPECT_EQ(quality.bIsCbr, 0);
  EXPECT_EQ(quality.lAudioBitRate, 3);

  QualityValues odd{9, 9000, 0, 0, 3};
  RecordParamModel oddModel = RecordParamModel::ForEditor(odd, kSourceComposite);
  oddModel.Start();
  ASSERT_EQ(oddModel.modeIndex(), -1);
  // With no mode selected Ok writes constant, and the average stays as stored.
  oddModel.Ok();
  EXPECT_EQ(odd.bIsCbr, 1);
  EXPECT_EQ(odd.lAudioBitRate, 3);
  EXPECT_EQ(odd.lVideoAverageBitRate, 9000);
}

TEST(RecordParamModelTest, SliderMovesClampToTheRange) {
  QualityValues quality = NewSchedule();
  RecordParamModel model = RecordParamModel::ForEditor(quality, kSourceComposite);
  model.Start();
  // In 2000..10000, 1500 rises to 2000, 10500 falls to 10000, 4321 passes unchanged.
  for (auto [asked, got] : {std::pair{1500, 2000}, {10500, 10000}, {4321, 4321}}) {
    model.MoveSlider(asked);
    EXPECT_EQ(model.position(), got);
    EXPECT_EQ(model.editText(), std::to_string(got));
  }
}

// The whole editor round: open for the source, choose an average, OK, and
// derive the bounds.
TEST(RecordParamModelTest, EditorDerivesBoundsFromTheChosenAverageAfterOk) {
  struct Case {
    int source;
    int average;
    int minimum, maximum;
  };
  // The expected bounds agree with 60% and 140% of the average held inside the source's constant
  // range: 9000 gives 5400 and 12600 capped to 10000; 8000 gives 4800 raised to 6000 and 11200;
  // 2000 gives 1200 raised to 2000 and 2800.
  const Case cases[] = {
      {kSourceComposite, 9000, 5400, 10000},
      {kSourceYPbPr, 8000, 6000, 11200},
      {kSourceSVideo, 2000, 2000, 2800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.source << " " << c.average);
    QualityValues quality = NewSchedule();
    RecordParamModel model = RecordParamModel::ForEditor(quality, c.source);
    model.Start();
    model.EditChanged(std::to_string(c.average));
    model.Ok();
    // Derivation is separate from Ok: Ok leaves the bounds at 0 and ApplyDerivedBounds fills them
    // from the stored average.
    ApplyDerivedBounds(quality, c.source);
    EXPECT_EQ(quality.lVideoAverageBitRate, c.average);
    EXPECT_EQ(quality.lVideoMinBitRate, c.minimum);
    EXPECT_EQ(quality.lVideoMaxBitRate, c.maximum);
  }
}

TEST(RecordParamModelTest, EditIntegerReadsLikeTheSystemConversion) {
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks and one sign are accepted, reading stops at the first non-digit, no digits give
  // 0, and values beyond int saturate at INT_MAX or INT_MIN.
  const Case cases[] = {
      {"0", 0},         {"42", 42},       {" 42", 42},      {"\t-7", -7},      {"+8", 8},
      {"12a3", 12},     {"a12", 0},       {"", 0},          {"-", 0},          {"--1", 0},
      {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(EditInteger(c.text), c.value) << c.text;
}

TEST(RecordParamModelTest, TextsComeFromTheLanguageFile) {
  struct Case {
    const char* code;
    const char* title;
    const char* firstAudio;
  };
  const Case cases[] = {
      {"rcenu", "Bitrate Setting", "64 Kbps"},
      {"rcger", "Bitrate-Einstellung", "64 kbit/s"},
  };
  testing::ShippedLanguage language;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(language.Use(c.code));
    // Load reads from whichever language the shipped table currently uses.
    const RecordParamTexts texts = RecordParamTexts::Load(language.table());
    ASSERT_EQ(texts.audioEntries.size(), kAudioRates.size());
    // The audio entries come from kAudioRates with the language's unit text, so the last is 384
    // followed by that unit.
    EXPECT_EQ(texts.audioEntries.back(), "384 " + texts.kbps);
    if (c.title != nullptr) {
      EXPECT_EQ(texts.title, c.title);
    }
    if (c.firstAudio != nullptr) {
      EXPECT_EQ(texts.audioEntries.front(), c.firstAudio);
    }
    EXPECT_FALSE(texts.constant.empty());
    EXPECT_NE(texts.constant, texts.variable);
  }
  // Without a language file the English texts of the key table apply.
  ASSERT_TRUE(language.Use("rcxxx"));
  const RecordParamTexts fallback = RecordParamTexts::Load(language.table());
  // The key table spells the title differently from the shipped English file, which tells the
  // fallback apart from a loaded file.
  EXPECT_EQ(fallback.title, "Bit-rate Setting");
  EXPECT_EQ(fallback.variable, "Variable");
  EXPECT_EQ(fallback.audioEntries[3], "128 Kbps");
}

}  // namespace
}  // namespace quorvane::scheduler
