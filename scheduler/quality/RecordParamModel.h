#pragma once
// The bit-rate dialog: video mode (variable or constant), the average video
// bit rate on a slider with an edit box, and the audio bit-rate code. It
// works directly on the editor's quality values: a mode change writes at
// once (and stays when the dialog is cancelled); OK writes the rest.

#include <string>
#include <string_view>
#include <vector>

#include "scheduler/quality/EditInteger.h"
#include "scheduler/quality/VideoQuality.h"

namespace quorvane {
class LanguageTable;
}

namespace quorvane::scheduler {

struct RecordParamTexts {
  std::string title;
  std::string video;
  std::string mode;
  std::string variable;
  std::string constant;
  std::string average;
  std::string kbps;
  std::string audio;
  std::string ok;
  std::string cancel;
  std::string apply;
  std::vector<std::string> audioEntries;  // "%d %s" of rate and "Kbps", in kAudioRates order

  static RecordParamTexts Load(const LanguageTable& table);
};

class RecordParamModel {
 public:
  static constexpr int kInitialMinimum = 6000;
  static constexpr int kInitialMaximum = 10000;
  static constexpr int kInitialAverage = 8000;
  static constexpr int kInitialSource = kSourceSVideo;
  // Entries of the mode list, by index.
  static constexpr int kModeVariable = 0;
  static constexpr int kModeConstant = 1;
  static constexpr int kModeCount = 2;

  // `quality` must outlive the model.
  explicit RecordParamModel(QualityValues& quality);

  // How the editor opens the dialog: the slider range of its source in the
  // mode the schedule has (the initial 6000..10000 / 8000 for a source the
  // table lacks).
  static RecordParamModel ForEditor(QualityValues& quality, int source);

  // What the caller sets before the run.
  void SetRange(int minimum, int maximum, int average);
  void SetSource(int source) { source_ = source; }

  // Dialog start: mode and audio selection, slider range and position.
  void Start();
  // The user picked mode entry `index`.
  void ChangeMode(int index);
  void SelectAudio(int index);
  void MoveSlider(int position);
  // The edit box now holds `text`; the slider follows when its integer
  // value lies in the slider's range.
  void EditChanged(std::string_view text);
  // Writes mode, audio code and the slider position into the values.
  void Ok();

  // State for the view.
  int modeIndex() const { return modeIndex_; }  // -1: nothing selected
  int audioIndex() const { return audioIndex_; }  // -1: nothing selected
  int sliderMinimum() const { return minimum_; }
  int sliderMaximum() const { return maximum_; }
  int position() const { return position_; }
  const std::string& editText() const { return editText_; }
  bool constant() const { return constant_; }
  int source() const { return source_; }
  const QualityValues& quality() const { return quality_; }

 private:
  void PlaceSlider(int position);

  QualityValues& quality_;
  int minimum_ = kInitialMinimum;
  int maximum_ = kInitialMaximum;
  int average_ = kInitialAverage;
  bool constant_;
  int source_ = kInitialSource;
  int modeIndex_ = -1;
  int audioIndex_ = -1;
  int position_ = 0;
  std::string editText_;
};

}  // namespace quorvane::scheduler
