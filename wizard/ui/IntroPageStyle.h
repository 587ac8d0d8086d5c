#pragma once
// The look the wizard's page base gives its pages: white text on the
// sheet's picture (no background of their own), the text and title fonts,
// and the radio buttons on the page-coloured patch of bitmap 210.

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

class QLabel;
class QRadioButton;
class QWidget;

namespace quorvane::ui {

// The page colour behind radio buttons and check boxes: RGB(8, 53, 164).
inline constexpr unsigned kPageColour = 0x0835A4;

// "Verdana" of cell height 20 (texts) and 40 (titles).
QFont PageTextFont();
QFont PageTitleFont();

QString ToQString(std::string_view text);

// A word-wrapped label in white text, its accessible name its text.
QLabel* MakePageLabel(std::string_view text, const QString& objectName, QWidget* parent);

// White text on the page colour, the radio bitmap of `dataFolder` tiled
// behind it when it can be read.
void StylePageRadio(QRadioButton& radio, const std::string& dataFolder);

// White text for a widget drawn on the sheet's picture.
void UseWhiteText(QWidget& widget);

}  // namespace quorvane::ui
