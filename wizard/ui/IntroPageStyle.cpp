/*
 * Supplies the shared look of the wizard pages: Verdana fonts sized from a cell height, UTF-8
 * conversion of texts, white-text palettes for widgets drawn on the sheet's picture, and radio
 * buttons filled with the page colour or tiled with the radio bitmap. MakePageLabel combines the
 * font, white text and a translucent background, so labels show the picture behind them.
 */
#include "wizard/ui/IntroPageStyle.h"

#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QRadioButton>

#include "common/artwork/ArtworkTable.h"
#include "common/ui/SkinBitmap.h"

namespace quorvane::ui {
namespace {

// A font's cell height (what the wizard asks for) is about 1.2 times its
// pixel size.
QFont Verdana(int cellHeight) {
  QFont font(QStringLiteral("Verdana"));
  // Integer arithmetic: cell height 20 gives pixel size 16, and 40 gives 33 (200 / 6, truncated).
  font.setPixelSize(cellHeight * 5 / 6);
  return font;
}

}  // namespace

QFont PageTextFont() { return Verdana(20); }
QFont PageTitleFont() {
  QFont font = Verdana(40);
  font.setBold(true);
  return font;
}

// The length is passed explicitly, so the view need not be null-terminated.
QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

void UseWhiteText(QWidget& page) {
  QPalette palette = page.palette();
  // Only the Active and Inactive groups change, so disabled text keeps the palette's own colour.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Active, role, Qt::white);
    palette.setColor(QPalette::Inactive, role, Qt::white);
  }
  page.setPalette(palette);
}

QLabel* MakePageLabel(std::string_view text, const QString& objectName, QWidget* parent) {
  auto* label = new QLabel(ToQString(text), parent);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  label->setFont(PageTextFont());
  label->setTextFormat(Qt::PlainText);  // texts from a language file are never markup
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setAccessibleName(label->text());
  UseWhiteText(*label);
  return label;
}

void StylePageRadio(QRadioButton& radio, const std::string& dataFolder) {
  QPalette palette = radio.palette();
  // The page colour alone when the bitmap is missing or empty; with a texture, the brush tiles the
  // bitmap instead.
  QBrush patch{QColor::fromRgb(kPageColour)};
  const auto bitmap = LoadSkinBitmap(artwork::ArtworkPath(artwork::ArtworkProgram::Keywise,
                                                          artwork::res::kWizardRadio, dataFolder));
  if (bitmap.ok() && !bitmap->isNull()) patch.setTexture(QPixmap::fromImage(*bitmap));
  palette.setBrush(QPalette::Window, patch);
  palette.setBrush(QPalette::Button, patch);
  radio.setPalette(palette);
  radio.setBackgroundRole(QPalette::Window);
  radio.setAutoFillBackground(true);
  radio.setFont(PageTextFont());
  palette = radio.palette();
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::WindowText, Qt::white);
    palette.setColor(group, QPalette::ButtonText, Qt::white);
  }
  radio.setPalette(palette);
}

}  // namespace quorvane::ui
