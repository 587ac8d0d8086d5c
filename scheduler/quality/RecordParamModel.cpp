/*
 * Loads the bit-rate dialog's texts and keeps the dialog's state over the caller's QualityValues.
 * ForEditor picks a slider range from source and mode, and Start then selects mode, audio entry
 * and slider position from the stored values. ChangeMode writes into the values at once, while Ok
 * writes the rest at the end. Slider and edit box share position_ and editText_.
 */
#include "scheduler/quality/RecordParamModel.h"

#include <algorithm>

#include "common/lang/LanguageTable.h"

namespace quorvane::scheduler {

RecordParamTexts RecordParamTexts::Load(const LanguageTable& table) {
  RecordParamTexts texts;
  // The editor's button reads "Bitrate Setting"; the dialog's own title
  // falls back to the hyphenated form.
  texts.title = table.Lookup("LAB", "LAB_BITRATE_SETTING", "Bit-rate Setting");
  texts.video = table.Text("LAB", "LAB_VIDEO");
  texts.mode = table.Text("LAB", "LAB_MODE");
  texts.variable = table.Text("LAB", "LAB_VARIABLE");
  texts.constant = table.Text("LAB", "LAB_CONSTANT");
  texts.average = table.Text("LAB", "LAB_AVERAGE");
  texts.kbps = table.Text("LAB", "LAB_KBPS");
  texts.audio = table.Text("LAB", "LAB_AUDIO");
  texts.ok = table.Text("LAB", "LAB_OK");
  texts.cancel = table.Text("LAB", "LAB_CANCEL");
  texts.apply = table.Text("LAB", "LAB_APPLY");
  for (const AudioRate& rate : kAudioRates) {
    // There is one entry per kAudioRates row in table order, so a list index maps straight back to
    // its audio code.
    texts.audioEntries.push_back(std::to_string(rate.kbps) + " " + texts.kbps);
  }
  return texts;
}

// constant_ starts from the stored flag so that ChangeMode can tell whether the mode really flips.
RecordParamModel::RecordParamModel(QualityValues& quality) : quality_(quality), constant_(quality.bIsCbr != 0) {}

RecordParamModel RecordParamModel::ForEditor(QualityValues& quality, int source) {
  RecordParamModel model(quality);
  VideoRange range{kInitialAverage, kInitialMinimum, kInitialMaximum};
  if (const auto row = VideoRangeFor(source, quality.bIsCbr != 0)) range = *row;
  model.SetRange(range.minimum, range.maximum, range.average);
  model.SetSource(source);
  return model;
}

void RecordParamModel::SetRange(int minimum, int maximum, int average) {
  minimum_ = minimum;
  // A maximum below the minimum is lifted to it, so the clamp in MoveSlider never gets an inverted
  // range.
  maximum_ = std::max(minimum, maximum);
  average_ = average;
}

void RecordParamModel::Start() {
  // A bIsCbr other than 0 or 1 leaves no mode selected. A zero audio code or zero average counts
  // as unset and falls back to code 8 or the range's average.
  modeIndex_ = quality_.bIsCbr == 0 ? kModeVariable : quality_.bIsCbr == 1 ? kModeConstant : -1;
  audioIndex_ = AudioIndexOfCode(quality_.lAudioBitRate != 0 ? quality_.lAudioBitRate : kDefaultAudioCode);
  PlaceSlider(quality_.lVideoAverageBitRate != 0 ? quality_.lVideoAverageBitRate : average_);
}

void RecordParamModel::ChangeMode(int index) {
  if (index < 0 || index >= kModeCount) return;
  modeIndex_ = index;
  const bool constant = index != kModeVariable;
  const bool changed = constant != constant_;
  constant_ = constant;
  if (const auto range = VideoRangeFor(source_, constant_)) SetRange(range->minimum, range->maximum, range->average);
  quality_.bIsCbr = constant_ ? 1 : 0;
  // Only a real flip overwrites the stored rates with the new range, so picking the same mode
  // keeps the user's average. For example, S-Video going from variable to constant stores average
  // 8000, maximum 10000 and minimum 2000.
  if (changed) {
    quality_.lVideoAverageBitRate = average_;
    quality_.lVideoMaxBitRate = maximum_;
    quality_.lVideoMinBitRate = minimum_;
  }
  PlaceSlider(quality_.lVideoAverageBitRate != 0 ? quality_.lVideoAverageBitRate : average_);
}

void RecordParamModel::SelectAudio(int index) {
  // -1 clears the selection, and any other index outside the table is ignored.
  if (index >= -1 && index < static_cast<int>(kAudioRates.size())) audioIndex_ = index;
}

void RecordParamModel::MoveSlider(int position) {
  position_ = std::clamp(position, minimum_, maximum_);
  editText_ = std::to_string(position_);
}

void RecordParamModel::EditChanged(std::string_view text) {
  editText_ = std::string(text);
  const int value = EditInteger(text);
  // The text is kept as typed. When it is out of range or not a number, position_ stays put and Ok
  // stores the last valid slider value.
  if (value >= minimum_ && value <= maximum_) position_ = value;
}

void RecordParamModel::Ok() {
  quality_.bIsCbr = modeIndex_ == kModeVariable ? 0 : 1;
  if (audioIndex_ >= 0) quality_.lAudioBitRate = kAudioRates[static_cast<std::size_t>(audioIndex_)].code;
  quality_.lVideoAverageBitRate = position_;
}

void RecordParamModel::PlaceSlider(int position) {
  // A slider cannot stand outside its range; the edit box shows where it is.
  MoveSlider(position);
}

}  // namespace quorvane::scheduler
