/*
 * Builds and runs the wizard dialog: the constructor asks the page factory for a view of each page
 * index, stacks each made view and adds its model to the sheet, then starts the sheet and shows
 * its current page. The buttons forward to the sheet's Next, Back, Finish and QueryCancel, and
 * ShowCurrent brings the stacked widget and the buttons back in line after any move. Each paint
 * reads the background and banner resource numbers from the sheet and draws pictures from a cache
 * that loads each number once.
 */
#include "wizard/ui/WizardSheetView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"
#include "platform/locale/UserLocale.h"
#include "wizard/tray/TrayMessages.h"

namespace quorvane::ui {
namespace {

using wizard::PageIndex;

// 480 / 12 = 40 pixels, the same band paintEvent fills with the banner at height() / 12, since the
// dialog's size is fixed.
constexpr int kBannerHeight = WizardSheetView::kHeight / 12;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;
constexpr int kButtonMargin = 12;
// 28 + 2 * 12 = 52, so the page area runs from y = 40 to y = 428, a height of 388.
constexpr int kButtonBand = kButtonHeight + 2 * kButtonMargin;

// The buttons only outline themselves, so that the picture shows through.
constexpr char kButtonStyle[] = R"(
QPushButton {
  color: white; background-color: rgba(8, 53, 164, 150);
  border: 1px solid rgba(255, 255, 255, 170); border-radius: 4px; padding: 2px 8px;
}
QPushButton:hover { background-color: rgba(40, 90, 200, 190); }
QPushButton:pressed { background-color: rgba(0, 0, 0, 90); }
QPushButton:focus { border: 2px solid white; }
QPushButton:disabled { color: rgba(255, 255, 255, 110); border-color: rgba(255, 255, 255, 70);
                       background-color: rgba(8, 53, 164, 70); }
)";

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// Stands in for a background picture that cannot be read.
void PaintPlainBackground(QPainter& painter, const QRect& area) {
  QLinearGradient gradient(area.topLeft(), area.bottomLeft());
  gradient.setColorAt(0.0, QColor(0x1c, 0x4f, 0xb8));
  gradient.setColorAt(1.0, QColor(8, 53, 164).darker(160));
  painter.fillRect(area, gradient);
}

}  // namespace

WizardSheetView::WizardSheetView(const KeywiseContext& context, wizard::LaunchMode mode, QWidget* parent,
                                 PageViewFactory pages)
    : WizardSheetView(context, mode, platform::UserDefaultLanguageId(), parent, std::move(pages)) {}

WizardSheetView::WizardSheetView(const KeywiseContext& context, wizard::LaunchMode mode, std::string_view languageId,
                                 QWidget* parent, PageViewFactory pages)
    : QDialog(parent), sheet_(context.store, context.texts, languageId, mode), context_{context, sheet_.data()} {
  setObjectName(QStringLiteral("CTeskWizardSheet"));
  setWindowTitle(Qs(sheet_.data().caption));
  setAccessibleName(windowTitle());
  setFixedSize(kWidth, kHeight);
  setAttribute(Qt::WA_OpaquePaintEvent);

  stack_ = new QStackedWidget(this);
  stack_->setGeometry(0, kBannerHeight, kWidth, kHeight - kBannerHeight - kButtonBand);
  views_.resize(wizard::kPageCount);
  for (int i = 0; i < wizard::kPageCount; ++i) {
    const auto index = static_cast<PageIndex>(i);
    // A missing factory or a null view leaves the slot empty, while views_ keeps kPageCount slots
    // so that pageView can index it directly.
    std::unique_ptr<WizardPageView> view = pages ? pages(index, context_, stack_) : nullptr;
    if (!view) continue;
    stack_->addWidget(view.get());
    sheet_.AddPage(view->model());
    WizardPageView* raw = view.get();
    connect(raw, &WizardPageView::sheetChanged, this, [this] { update(); });
    // The lambda keeps the raw pointer so that it can compare it with the current page each time
    // the signal arrives.
    connect(raw, &WizardPageView::buttonsChanged, this, [this, raw](unsigned buttons) {
      // Only the page on show sets the wizard buttons.
      if (raw != currentPageView()) return;
      sheet_.SetButtons(buttons);
      ShowButtons();
    });
    // The raw pointer is taken before ownership moves into views_.
    views_[static_cast<std::size_t>(i)] = std::move(view);
  }
  // The buttons must exist before Start and ShowCurrent, because ShowButtons dereferences them.
  BuildButtons();
  // The repaint hook is set before Start, so that repaint requests made while starting reach
  // update().
  sheet_.SetRepaint([this] { update(); });
  sheet_.Start();
  ShowCurrent();
}

WizardSheetView::~WizardSheetView() {
  // The hook is cleared first, so that the sheet's destruction steps cannot call update() on a
  // dialog that is going away; the views are cleared only afterwards, since the pages may still
  // use the sheet.
  sheet_.SetRepaint(nullptr);
  sheet_.Destroy();
  views_.clear();
}

WizardPageView* WizardSheetView::pageView(PageIndex index) const {
  return views_[static_cast<std::size_t>(index)].get();
}

WizardPageView* WizardSheetView::currentPageView() const {
  const auto current = sheet_.current();
  return current ? pageView(*current) : nullptr;
}

void WizardSheetView::BuildButtons() {
  const LanguageTable& texts = context_.texts;
  auto make = [this](const char* name, const std::string& text) {
    auto* button = new QPushButton(Qs(text), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(button->text());
    button->setStyleSheet(QString::fromLatin1(kButtonStyle));
    button->setAutoDefault(false);
    return button;
  };
  back_ = make("back", texts.Text("LAB", "LAB_WIZARD_BACK"));
  next_ = make("next", texts.Text("LAB", "LAB_WIZARD_NEXT"));
  finish_ = make("finish", texts.Text("LAB", "LAB_WIZARD_FINISH"));
  cancel_ = make("cancel", texts.Text("LAB", "LAB_CANCEL"));
  // Worked numbers: top = 480 - 12 - 28 = 440, cancelLeft = 640 - 12 - 100 = 528 and nextLeft =
  // 416; Back sits at 316 and touches Next with no margin between them.
  const int top = kHeight - kButtonMargin - kButtonHeight;
  const int cancelLeft = kWidth - kButtonMargin - kButtonWidth;
  const int nextLeft = cancelLeft - kButtonMargin - kButtonWidth;
  cancel_->setGeometry(cancelLeft, top, kButtonWidth, kButtonHeight);
  next_->setGeometry(nextLeft, top, kButtonWidth, kButtonHeight);
  // Finish shares Next's rectangle, and ShowButtons makes exactly one of the two visible.
  finish_->setGeometry(nextLeft, top, kButtonWidth, kButtonHeight);
  back_->setGeometry(nextLeft - kButtonWidth, top, kButtonWidth, kButtonHeight);
  connect(back_, &QPushButton::clicked, this, &WizardSheetView::GoBack);
  connect(next_, &QPushButton::clicked, this, &WizardSheetView::GoNext);
  connect(finish_, &QPushButton::clicked, this, &WizardSheetView::GoFinish);
  connect(cancel_, &QPushButton::clicked, this, &WizardSheetView::reject);
  // The tab order follows the buttons from left to right after the page.
  setTabOrder(back_, next_);
  setTabOrder(next_, finish_);
  setTabOrder(finish_, cancel_);
}

void WizardSheetView::ShowButtons() {
  const unsigned buttons = sheet_.buttons();
  back_->setEnabled((buttons & wizard::kButtonBack) != 0);
  // Finish takes the place of Next, as on any wizard.
  const bool finish = (buttons & wizard::kButtonFinish) != 0;
  next_->setVisible(!finish);
  next_->setEnabled(!finish && (buttons & wizard::kButtonNext) != 0);
  finish_->setVisible(finish);
  finish_->setEnabled(finish);
}

void WizardSheetView::ShowCurrent() {
  if (WizardPageView* view = currentPageView()) {
    stack_->setCurrentWidget(view);
    view->Refresh();
  }
  ShowButtons();
  update();
}

void WizardSheetView::GoNext() {
  // The flag is checked again, so a call made while Next is off does nothing.
  if ((sheet_.buttons() & wizard::kButtonNext) == 0) return;
  if (sheet_.Next()) ShowCurrent();
}

void WizardSheetView::GoBack() {
  if ((sheet_.buttons() & wizard::kButtonBack) == 0) return;
  if (sheet_.Back()) ShowCurrent();
}

void WizardSheetView::GoFinish() {
  if ((sheet_.buttons() & wizard::kButtonFinish) == 0) return;
  if (sheet_.Finish()) accept();
}

bool WizardSheetView::ShowPage(PageIndex index) {
  if (!sheet_.SetActivePage(index)) return false;
  ShowCurrent();
  return true;
}

void WizardSheetView::reject() {
  // The dialog closes only when the sheet's cancel question returns true; otherwise it stays open.
  if (sheet_.QueryCancel(context_.prompts)) QDialog::reject();
}

void WizardSheetView::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Later shows, after a hide for instance, do not post to the tray again.
  if (shown_) return;
  shown_ = true;
  // The tray window brings a new wizard to the front and keeps it there.
  if (context_.postToTray) (void)context_.postToTray(wizard::WM_FOCUS_WIZARD, 0, 0);
}

QImage WizardSheetView::Picture(int resource) {
  // The cache is searched linearly; a picture that fails to load is stored as a null image, so it
  // is not read again and the gradient is painted in its place.
  for (const auto& [number, image] : pictures_) {
    if (number == resource) return image;
  }
  auto loaded = LoadSkinBitmap(artwork::ArtworkPath(artwork::ArtworkProgram::Keywise, resource, context_.dataFolder));
  QImage image = loaded.ok() ? *loaded : QImage();
  pictures_.emplace_back(resource, image);
  return image;
}

void WizardSheetView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The resource number is recorded before drawing, so paintedBackground() reports it even when
  // the picture cannot be read.
  paintedBackground_ = sheet_.backgroundResource();
  const QImage background = Picture(paintedBackground_);
  if (background.isNull()) {
    PaintPlainBackground(painter, rect());
  } else {
    painter.drawImage(rect(), background);
  }
  paintedBanner_ = sheet_.bannerResource();
  if (paintedBanner_) {
    const QImage banner = Picture(*paintedBanner_);
    // The banner is scaled into the top band above the page area; an unreadable banner leaves the
    // background showing there.
    if (!banner.isNull()) painter.drawImage(QRect(0, 0, width(), height() / 12), banner);
  }
}

}  // namespace quorvane::ui
