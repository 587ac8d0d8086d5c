/*
 * Builds the views of the welcome, get-ready, before-learning and name-input pages. Each is a
 * column of page labels laid out by PageLayout, with a stretch at the bottom. The welcome page
 * shows the texts loaded for its model, the two plain pages each show one text from their model
 * class, and the naming page adds a labelled edit box. Only the naming page talks back: user edits
 * go to the model, whose result is emitted as buttonsChanged, and Refresh puts the model's name
 * back into the box.
 */
#include "wizard/ui/IntroPageViews.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "wizard/ui/IntroPageStyle.h"

namespace quorvane::ui {
namespace {

// Texts keep to the left: the pictures of the sheet show on the right.
QVBoxLayout* PageLayout(QWidget* page) {
  auto* layout = new QVBoxLayout(page);
  // The wide right margin is what keeps wrapped text clear of the pictures.
  layout->setContentsMargins(24, 16, 250, 16);
  layout->setSpacing(12);
  return layout;
}

}  // namespace

WelcomePageView::WelcomePageView(WizardContext& context, const keydb::UserFolders& folders, QWidget* parent)
    : WizardPageView(parent), model_(context.store, context.texts, folders) {
  setObjectName(QStringLiteral("page101"));
  const auto texts = wizard::IrLearningWelcomePage::LoadTexts(context.texts);
  auto* layout = PageLayout(this);
  QLabel* title = MakePageLabel(texts.title, QStringLiteral("text1002"), this);
  title->setFont(PageTitleFont());
  layout->addWidget(title);
  layout->addWidget(MakePageLabel(texts.intro, QStringLiteral("text1003"), this));
  layout->addSpacing(8);
  layout->addWidget(MakePageLabel(texts.connect, QStringLiteral("text1004"), this));
  layout->addWidget(MakePageLabel(texts.plugIn, QStringLiteral("text1005"), this));
  layout->addWidget(MakePageLabel(texts.boot, QStringLiteral("text1133"), this));
  layout->addStretch(1);
}

// The model is default-constructed; only its text is taken from the context.
GetReadyPageView::GetReadyPageView(WizardContext& context, QWidget* parent) : WizardPageView(parent) {
  setObjectName(QStringLiteral("page139"));
  auto* layout = PageLayout(this);
  layout->addWidget(MakePageLabel(wizard::GetReadyPage::LoadText(context.texts), QStringLiteral("text1051"), this));
  layout->addStretch(1);
}

BeforeLearningPageView::BeforeLearningPageView(WizardContext& context, QWidget* parent) : WizardPageView(parent) {
  setObjectName(QStringLiteral("page141"));
  auto* layout = PageLayout(this);
  layout->addWidget(
      MakePageLabel(wizard::BeforeLearningPage::LoadText(context.texts), QStringLiteral("text1055"), this));
  layout->addStretch(1);
}

InputNamePageView::InputNamePageView(WizardContext& context, QWidget* parent)
    : WizardPageView(parent), model_(context.texts) {
  setObjectName(QStringLiteral("page140"));
  const auto texts = wizard::InputNamePage::LoadTexts(context.texts);
  auto* layout = PageLayout(this);
  layout->addWidget(MakePageLabel(texts.prompt, QStringLiteral("text1053"), this));
  layout->addSpacing(8);
  auto* row = new QHBoxLayout;
  QLabel* label = MakePageLabel(texts.nameLabel, QStringLiteral("text1054"), this);
  // Kept on one line so the label sits at the left of the edit box, which takes the rest of the
  // row (stretch 1).
  label->setWordWrap(false);
  row->addWidget(label);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("edit1029"));
  edit_->setAccessibleName(ToQString(texts.nameLabel));
  edit_->setFont(PageTextFont());
  // No length limit: the name is used as typed (QLineEdit's own limit is
  // far beyond any name).
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Text, Qt::black);
  palette.setColor(QPalette::Base, Qt::white);
  edit_->setPalette(palette);
  label->setBuddy(edit_);
  row->addWidget(edit_, 1);
  layout->addLayout(row);
  layout->addStretch(1);

  // Only the user's edits count, not the text put back by Refresh.
  connect(edit_, &QLineEdit::textEdited, this,
          [this](const QString& text) { emit buttonsChanged(model_.OnNameChanged(text.toStdString())); });
}

void InputNamePageView::Refresh() {
  const QString name = QString::fromStdString(model_.name());
  // Setting the text only on a difference leaves the cursor alone while the two agree; setText
  // does not emit textEdited, so this cannot feed back into the model.
  if (edit_->text() != name) edit_->setText(name);
}

}  // namespace quorvane::ui
