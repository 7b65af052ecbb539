/*
 * Declares one static GlobalEvent per notification and pairs it with a Notify function that raises
 * it with the same arguments. Listeners register through the event's Add or leave through Remove,
 * while Raise is private to GlobalEvent and reached here by friendship, so other code has to go
 * through Notify. Being inline statics, the events exist once in the whole program without a
 * source file of their own. Arguments are passed on unchecked, so a handler gets a null pointer if
 * the notifier passed one.
 */
#pragma once
// The game-wide notification hub. Components that react to something happening elsewhere add a
// handler; the place where it happens calls Notify<Event>. Raising is synchronous: handlers run in
// registration order and the raise returns when all have returned. Per-character notifications
// do not pass through here.
#include "Commons/Tools/GlobalEvent.h"
#include "Commons/Tools/MapDragType.h"

namespace Items::Cards {
// Forward declarations are enough because the events carry only pointers; a handler that uses the
// object must include its class itself.
class Card;
}
namespace Characters::Common {
class Character;
class Equipment;
}

namespace Commons::Tools {

class GlobalEvents {
public:
    using Card = Items::Cards::Card;
    using Equipment = Characters::Common::Equipment;
    using Character = Characters::Common::Character;

    // The map camera's size after a zoom step (already clamped).
    static inline GlobalEvent<float> OnMapZoom{"OnMapZoom"};
    static inline GlobalEvent<MapDragType> OnMapDrag{"OnMapDrag"};
    // The signed change just applied; the new total is read from the counter.
    static inline GlobalEvent<int> OnBreadCountChanged{"OnBreadCountChanged"};
    // As with bread, the argument is the change and not the total.
    static inline GlobalEvent<int> OnExpCountChanged{"OnExpCountChanged"};
    static inline GlobalEvent<Card*, bool> OnClickHandCard{"OnClickHandCard"};
    static inline GlobalEvent<Card*, bool> OnClickGuideCard{"OnClickGuideCard"};
    static inline GlobalEvent<Card*> OnClickDeckCard{"OnClickDeckCard"};
    static inline GlobalEvent<Card*> OnCardDropped{"OnCardDropped"};
    // One event serves both directions: the flag is true for a selection and false for a
    // deselection, so handlers must test it.
    static inline GlobalEvent<Character*, bool> OnSelectCharacter{"OnSelectCharacter"};
    static inline GlobalEvent<bool> OnRemoveCharButtonChanged{"OnRemoveCharButtonChanged"};
    // Removal and addition are separate events, so a listener that tracks what a character wears
    // needs both.
    static inline GlobalEvent<Equipment*> OnEquipRemovedFromCharacter{"OnEquipRemovedFromCharacter"};
    static inline GlobalEvent<Equipment*> OnEquipAddedToCharacter{"OnEquipAddedToCharacter"};
    static inline GlobalEvent<Equipment*> OnEquipBeginDrag{"OnEquipBeginDrag"};
    static inline GlobalEvent<Equipment*, bool> OnEquipClick{"OnEquipClick"};
    static inline GlobalEvent<bool> OnCharDetailPopupShowChanged{"OnCharDetailPopupShowChanged"};
    static inline GlobalEvent<bool> OnHealthBarVisibilityChanged{"OnHealthBarVisibilityChanged"};
    static inline GlobalEvent<bool> OnGameStateChanged{"OnGameStateChanged"};

    // A handler may itself call a Notify function; that inner event then runs all its handlers
    // before the outer one moves on to its next.
    static void NotifyOnMapZoom(float orthographicSize) { OnMapZoom.Raise(orthographicSize); }
    static void NotifyOnMapDrag(MapDragType mapDragType) { OnMapDrag.Raise(mapDragType); }
    static void NotifyOnBreadCountChanged(int breadChange) { OnBreadCountChanged.Raise(breadChange); }
    static void NotifyOnExpCountChanged(int expChange) { OnExpCountChanged.Raise(expChange); }
    static void NotifyOnClickHandCard(Card* card, bool highlight) { OnClickHandCard.Raise(card, highlight); }
    static void NotifyOnClickGuideCard(Card* card, bool highlight) { OnClickGuideCard.Raise(card, highlight); }
    static void NotifyOnClickDeckCard(Card* card) { OnClickDeckCard.Raise(card); }
    static void NotifyOnCardDropped(Card* card) { OnCardDropped.Raise(card); }
    static void NotifyOnSelectCharacter(Character* character, bool isSelect) { OnSelectCharacter.Raise(character, isSelect); }
    static void NotifyOnRemoveCharButtonChanged(bool isActive) { OnRemoveCharButtonChanged.Raise(isActive); }
    static void NotifyOnEquipRemovedFromCharacter(Equipment* e) { OnEquipRemovedFromCharacter.Raise(e); }
    static void NotifyOnEquipAddedToCharacter(Equipment* e) { OnEquipAddedToCharacter.Raise(e); }
    static void NotifyOnEquipBeginDrag(Equipment* e) { OnEquipBeginDrag.Raise(e); }
    static void NotifyOnEquipClick(Equipment* e, bool isSelect) { OnEquipClick.Raise(e, isSelect); }
    static void NotifyOnCharDetailPopupShowChanged(bool isShow) { OnCharDetailPopupShowChanged.Raise(isShow); }
    static void NotifyOnHealthBarVisibilityChanged(bool isShow) { OnHealthBarVisibilityChanged.Raise(isShow); }
    static void NotifyOnGameStateChanged(bool isStartGame) { OnGameStateChanged.Raise(isStartGame); }
};

}  // namespace Commons::Tools
