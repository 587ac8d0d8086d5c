#pragma once
// The key learning page on the screen: the instruction, the list of keys
// with their two captures and the result, and the line that says when the
// two presses differed. The model polls the device on the program's loop
// and tells the view when to show its state again.

#include <memory>

#include "wizard/learning/LearningPage.h"
#include "wizard/ui/WizardContext.h"
#include "wizard/ui/WizardPageView.h"

class QLabel;
class QTreeWidget;

namespace quorvane::ui {

class LearningPageView final : public WizardPageView {
  Q_OBJECT

 public:
  LearningPageView(WizardContext& context, std::unique_ptr<wizard::LearningPage> model, QWidget* parent = nullptr);

  wizard::WizardPage& model() override { return *model_; }
  wizard::LearningPage& learning() { return *model_; }
  void Refresh() override;

  QTreeWidget* list() const { return list_; }
  QLabel* messageLine() const { return message_; }

 protected:
  // The columns follow the list's width.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitColumns();
  void EndWizard();

  std::unique_ptr<wizard::LearningPage> model_;
  QLabel* instruction_ = nullptr;
  QTreeWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
};

// The model with what the program gives it.
std::unique_ptr<wizard::LearningPage> MakeLearningPageModel(WizardContext& context);

}  // namespace quorvane::ui
