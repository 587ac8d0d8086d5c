/*
 * Builds the finish page's model and view. MakeFinishPageModel gathers into the ReadyToUsePage
 * services the store, texts, prompts, the local app-data folder, the tray poster and a callable
 * that passes a Media Center command on unchanged to PostMediaCenterCommand. FinishPageView lays
 * out the page's texts with the schedule check box below them. The check box writes each toggle
 * into the model, and Refresh reads visibility and checked state back from it, so the model holds
 * both.
 */
#include "wizard/ui/FinishPageView.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "wizard/sheet/MediaCenterWindow.h"
#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {

std::unique_ptr<wizard::ReadyToUsePage> MakeFinishPageModel(WizardContext& context) {
  wizard::ReadyToUsePage::Services services{
      context.store,      context.texts,
      context.prompts,    DeviceRegistry::DefaultLocalAppDataDir(),
      context.postToTray, [](std::uint64_t command) { return wizard::PostMediaCenterCommand(command); }};
  return std::make_unique<wizard::ReadyToUsePage>(std::move(services));
}

FinishPageView::FinishPageView(WizardContext& /*context*/, std::unique_ptr<wizard::ReadyToUsePage> model,
                               QWidget* parent)
    : WizardPageView(parent), model_(std::move(model)) {
  setObjectName(QStringLiteral("page138"));
  auto* layout = new QVBoxLayout(this);
  // Texts keep to the left: the picture of the sheet shows on the right.
  layout->setContentsMargins(24, 16, 250, 16);
  layout->setSpacing(12);
  QLabel* title = MakePageLabel(model_->titleText(), QStringLiteral("text1031"), this);
  title->setFont(PageTitleFont());
  layout->addWidget(title);
  layout->addWidget(MakePageLabel(model_->doneText(), QStringLiteral("text1061"), this));
  layout->addWidget(MakePageLabel(model_->finishText(), QStringLiteral("text1062"), this));
  layout->addStretch(1);

  option_ = new QCheckBox(ToQString(model_->scheduleOptionText()), this);
  option_->setObjectName(QStringLiteral("check1028"));
  option_->setAccessibleName(option_->text());
  option_->setFont(PageTextFont());
  // White text on the page colour.
  option_->setStyleSheet(QStringLiteral("QCheckBox { color: white; background-color: #%1; padding: 3px 8px; }")
                             .arg(kPageColour, 6, 16, QLatin1Char('0')));
  // Starts checked; Refresh replaces this with the model's value whenever the two differ.
  option_->setChecked(true);
  layout->addWidget(option_, 0, Qt::AlignLeft);

  // Each change of the box, by the user or by Refresh, is written straight into the model.
  connect(option_, &QCheckBox::toggled, this, [this](bool checked) { model_->SetScheduleNow(checked); });
}

void FinishPageView::Refresh() {
  option_->setVisible(model_->scheduleOptionShown());
  // Sets the box only when it differs from the model; the toggled signal this emits writes the
  // same value back through SetScheduleNow.
  if (option_->isChecked() != model_->scheduleNow()) option_->setChecked(model_->scheduleNow());
}

}  // namespace quorvane::ui
