#pragma once
// The wizard sheet (CTeskWizardSheet) without its window: the data the
// pages fill, the pages in table order, which page is current and which
// wizard buttons it shows, the step banner and background picture, the
// cancel question and what happens when the wizard goes.
//
// The pages belong to their views; the sheet calls them as the user moves.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/lang/LanguageTable.h"
#include "common/settings/SettingsStore.h"
#include "wizard/sheet/WizardBanners.h"
#include "wizard/sheet/WizardPage.h"
#include "wizard/sheet/WizardSheetData.h"

namespace quorvane::wizard {

class WizardSheet {
 public:
  // Builds the sheet's fields: launch mode, the language index from the
  // country code the installation maps `languageId` to (the user's default
  // language, four hex digits), and the caption.
  WizardSheet(const SettingsStore& store, const LanguageTable& texts, std::string_view languageId,
              LaunchMode mode = LaunchMode::kNormal);
  // The same for the user's default language.
  WizardSheet(const SettingsStore& store, const LanguageTable& texts, LaunchMode mode = LaunchMode::kNormal);
  WizardSheet(const WizardSheet&) = delete;
  WizardSheet& operator=(const WizardSheet&) = delete;
  ~WizardSheet();

  WizardSheetData& data() { return data_; }
  const WizardSheetData& data() const { return data_; }

  // Puts a page at its place in the table; a page never added is left out
  // and the moves pass over it.
  void AddPage(WizardPage& page);
  bool HasPage(PageIndex index) const { return pages_[Slot(index)] != nullptr; }

  // Makes the first page current (the sheet's window is up).
  void Start();
  std::optional<PageIndex> current() const { return current_; }
  // The buttons shown: what the current page asked for last.
  unsigned buttons() const { return buttons_; }
  void SetButtons(unsigned buttons) { buttons_ = buttons; }
  // Makes `index` current (the page that was current is left first);
  // false when the sheet has no such page.
  bool SetActivePage(PageIndex index);

  // Next and Back as the buttons do them: the current page has its say,
  // then the wizard moves, and the page's step message is handled. True
  // when another page became current.
  bool Next();
  bool Back();
  // Finish: true when the current page lets the wizard close.
  bool Finish();
  // The cancel question; true: the wizard closes (cancelled).
  bool QueryCancel(WizardPrompts& prompts);

  // The step message: wParam the direction, lParam the dialog id of the
  // page being left.
  void Step(int wParam, int dialogId);

  // The banner bitmap shown at the top; nothing before the first step.
  std::optional<int> bannerResource() const;
  // The bitmap behind the pages, from the picture index.
  int backgroundResource() const { return BackgroundResource(data_.pictureIndex); }

  // The wizard goes: the current page is left, IRLLock = 0 under the
  // plug-in's Device key, and a Media Center window is restored. Once.
  void Destroy();

  // Tells whoever shows the sheet that the banner or picture changed.
  void SetRepaint(std::function<void()> repaint) { repaint_ = std::move(repaint); }

 private:
  static std::size_t Slot(PageIndex index) { return static_cast<std::size_t>(index); }
  bool Move(bool forward);
  // The next page after `from` in the direction, passing over pages left
  // out; nothing when there is none.
  std::optional<PageIndex> Neighbour(PageIndex from, bool forward) const;
  void Activate(PageIndex index);
  void Leave();

  const SettingsStore& store_;
  WizardSheetData data_;
  std::array<WizardPage*, kPageCount> pages_{};
  std::optional<PageIndex> current_;
  unsigned buttons_ = 0;
  std::optional<Banner> banner_;
  bool destroyed_ = false;
  std::function<void()> repaint_;
};

}  // namespace quorvane::wizard
