#pragma once
// Filling the "%s" and "%d" places of a translated text. The text comes
// from a language file a user can edit, so it is never handed to printf:
// each place takes the next value in order, and places beyond the values
// given stay as they are.

#include <initializer_list>
#include <string>
#include <string_view>

namespace quorvane::wizard {

std::string FillPlaces(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace quorvane::wizard
