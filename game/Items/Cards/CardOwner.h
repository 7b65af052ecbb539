#pragma once
namespace Items::Cards {
// Where a card widget lives; each place reacts to clicks in its own way.
enum class CardOwner : int { CardHandPopup = 0, CardDeckPopup = 1, CardGuidePopup = 2 };
}  // namespace Items::Cards
