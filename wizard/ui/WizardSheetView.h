#pragma once
// The wizard sheet on the screen: a fixed-size dialog that paints the
// background picture and the step banner, shows the current page over
// them, and carries the Back, Next/Finish and Cancel buttons. What each
// button does is the sheet model's (WizardSheet); the pages come from the
// page table.

#include <QDialog>
#include <QImage>
#include <memory>
#include <optional>
#include <vector>

#include "wizard/sheet/WizardSheet.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageTable.h"
#include "wizard/ui/WizardPageView.h"

class QPushButton;
class QStackedWidget;

namespace quorvane::ui {

class WizardSheetView : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kWidth = 640;  // the size of the background pictures
  static constexpr int kHeight = 480;

  // Builds the sheet, its data and its pages (from `pages`, the program's
  // table by default) and makes the first page current. `context` must
  // outlive the view.
  WizardSheetView(const KeywiseContext& context, wizard::LaunchMode mode, QWidget* parent = nullptr,
                  PageViewFactory pages = MakeWizardPageView);
  // As above for the user's default language id `languageId`.
  WizardSheetView(const KeywiseContext& context, wizard::LaunchMode mode, std::string_view languageId,
                  QWidget* parent = nullptr, PageViewFactory pages = MakeWizardPageView);
  // The wizard goes: the sheet's destruction steps, then the pages.
  ~WizardSheetView() override;

  wizard::WizardSheet& sheet() { return sheet_; }
  WizardContext& context() { return context_; }
  // The view of a page; null for a page left out.
  WizardPageView* pageView(wizard::PageIndex index) const;
  WizardPageView* currentPageView() const;

  QPushButton* backButton() const { return back_; }
  QPushButton* nextButton() const { return next_; }
  QPushButton* finishButton() const { return finish_; }
  QPushButton* cancelButton() const { return cancel_; }

  // The banner and background as last painted (resource numbers).
  std::optional<int> paintedBanner() const { return paintedBanner_; }
  int paintedBackground() const { return paintedBackground_; }

  // Next, Back and Finish as their buttons do them.
  void GoNext();
  void GoBack();
  void GoFinish();
  // Makes a page current as a page's own move would (the page left gets
  // no say); false when the sheet has no such page.
  bool ShowPage(wizard::PageIndex index);
  // Cancel, Esc and closing the window ask the cancel question.
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildButtons();
  void ShowCurrent();
  void ShowButtons();
  QImage Picture(int resource);

  wizard::WizardSheet sheet_;
  WizardContext context_;
  QStackedWidget* stack_ = nullptr;
  QPushButton* back_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* finish_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool shown_ = false;
  std::optional<int> paintedBanner_;
  int paintedBackground_ = 0;
  // Loaded pictures by resource number (a null image: not readable).
  std::vector<std::pair<int, QImage>> pictures_;
  // Last, so that the pages go first: they may still use the sheet.
  std::vector<std::unique_ptr<WizardPageView>> views_;
};

}  // namespace quorvane::ui
