/*
 * Runs the wizard's page flow without a window. Pages sit in a fixed table indexed by PageIndex,
 * and Start, SetActivePage, Next and Back make one of them current through Activate, which records
 * the buttons that page returns. A move asks the current page first, calls OnKillActive on it,
 * activates the neighbour and only then handles the page's step message, which updates the banner
 * and picture and calls the repaint callback. Destroy ends the run once: it leaves the current
 * page, clears the plug-in lock and restores Media Center.
 */
#include "wizard/sheet/WizardSheet.h"

#include "common/lang/LanguageSelection.h"
#include "common/settings/DeviceRegistry.h"
#include "platform/locale/UserLocale.h"
#include "wizard/sheet/MediaCenterWindow.h"

namespace quorvane::wizard {

WizardSheet::WizardSheet(const SettingsStore& store, const LanguageTable& texts, std::string_view languageId,
                         LaunchMode mode)
    : store_(store) {
  data_.launchMode = mode;
  // The store maps the language id to a country code, and that code picks the banner set; any code
  // not in the table falls to index 0.
  data_.languageIndex = LanguageIndexOfCountry(MappedLanguageCode(store, languageId));
  data_.caption = texts.Text("LAB", "LAB_IR_LEARNING");
}

WizardSheet::WizardSheet(const SettingsStore& store, const LanguageTable& texts, LaunchMode mode)
    : WizardSheet(store, texts, platform::UserDefaultLanguageId(), mode) {}

WizardSheet::~WizardSheet() = default;

// A second page with the same index replaces the first; the sheet keeps only a pointer, so the
// page must outlive the sheet.
void WizardSheet::AddPage(WizardPage& page) { pages_[Slot(page.index())] = &page; }

void WizardSheet::Start() {
  // Runs once: after a page is current, later calls do nothing.
  if (current_) return;
  for (int i = 0; i < kPageCount; ++i) {
    if (pages_[static_cast<std::size_t>(i)] != nullptr) {
      Activate(static_cast<PageIndex>(i));
      return;
    }
  }
}

bool WizardSheet::SetActivePage(PageIndex index) {
  // Even when `index` is already current, the page is left and activated again, so OnKillActive
  // and OnSetActive both run.
  if (!HasPage(index)) return false;
  Leave();
  Activate(index);
  return true;
}

bool WizardSheet::Next() { return Move(true); }
bool WizardSheet::Back() { return Move(false); }

bool WizardSheet::Move(bool forward) {
  if (!current_) return false;
  // current_ is only ever set to an index that has a page, so this slot is not null.
  WizardPage& page = *pages_[Slot(*current_)];
  const PageMove move = forward ? page.OnWizardNext(data_) : page.OnWizardBack(data_);
  if (!move.allowed) return false;
  // A page that moved the wizard elsewhere has it go one further from
  // there; the page it named is passed over, not shown.
  const std::optional<PageIndex> target = Neighbour(move.jumpFrom.value_or(*current_), forward);
  // With no added page beyond the last or before the first, the move fails and the page stays
  // current, although its OnWizardNext or OnWizardBack has already run and may have changed the
  // data.
  if (!target) return false;
  Leave();
  Activate(*target);
  // Pages post the step message: it is handled after the move.
  if (move.step) Step(static_cast<int>(*move.step), page.dialogId());
  return true;
}

bool WizardSheet::Finish() {
  if (!current_) return false;
  return pages_[Slot(*current_)]->OnWizardFinish(data_);
}

bool WizardSheet::QueryCancel(WizardPrompts& prompts) {
  // The texts are read again: the language may have changed meanwhile.
  const LanguageTable texts(store_);
  // OnCancelQuestion and OnCancelAnswered go to the same page around the question, so a page can
  // pause while it is asked and resume afterwards.
  WizardPage* page = current_ ? pages_[Slot(*current_)] : nullptr;
  if (page != nullptr) page->OnCancelQuestion(data_);
  const bool ends = prompts.AskYesNo(texts.Text("LAB", "LAB_NOT_COMPLETED_WANT_EXIT"));
  if (page != nullptr) page->OnCancelAnswered(data_, ends);
  return ends;
}

void WizardSheet::Step(int wParam, int dialogId) {
  const auto display = StepDisplayFor(wParam, dialogId, data_);
  if (!display) return;
  banner_ = display->banner;
  if (display->picture) data_.pictureIndex = *display->picture;
  if (repaint_) repaint_();
}

std::optional<int> WizardSheet::bannerResource() const {
  // Stays empty until a step message finds a display in the tables; after that, each step that
  // finds one replaces it.
  if (!banner_) return std::nullopt;
  return BannerResource(*banner_, data_.languageIndex);
}

void WizardSheet::Destroy() {
  // The flag turns a second call into a no-op, so the lock is cleared and Media Center restored
  // only once.
  if (destroyed_) return;
  destroyed_ = true;
  Leave();
  // Tells the Media Center plug-in that the wizard no longer runs; without
  // write access to the machine's settings nothing is written.
  (void)store_.WriteDword(Hive::LocalMachine, kPluginDeviceKeyPath, "IRLLock", 0);
  (void)PostMediaCenterCommand(SC_RESTORE);
}

std::optional<PageIndex> WizardSheet::Neighbour(PageIndex from, bool forward) const {
  // Starts at the slot next to `from` and skips empty slots; with pages at 0, 2 and 5, forward
  // from 2 gives 5 and back from 0 gives nothing.
  for (int i = static_cast<int>(from) + (forward ? 1 : -1); i >= 0 && i < kPageCount; i += forward ? 1 : -1) {
    if (pages_[static_cast<std::size_t>(i)] != nullptr) return static_cast<PageIndex>(i);
  }
  return std::nullopt;
}

void WizardSheet::Activate(PageIndex index) {
  current_ = index;
  buttons_ = pages_[Slot(index)]->OnSetActive(data_);
}

void WizardSheet::Leave() {
  if (!current_) return;
  // Only notifies the page; current_ stays set until Activate replaces it.
  pages_[Slot(*current_)]->OnKillActive(data_);
}

}  // namespace quorvane::wizard
