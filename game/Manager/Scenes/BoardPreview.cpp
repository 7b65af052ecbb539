/*
 * Turns a tap into a cell lookup and spawns an ally from the stored record there. Start and Update
 * both go through Place, which refuses a null or taken cell and a board whose record was not
 * supplied.
 */
#include "Manager/Scenes/BoardPreview.h"

#include "Characters/Common/Ally.h"
#include "Commons/Tools/LayerFilter.h"
#include "Commons/Tools/SpawnFactory.h"
#include "UI/Cell.h"
#include "UI/CellManager.h"
#include "camera/Camera.h"
#include "input/Input.h"
#include "physics/Physics.h"
#include "scenes/Scenes.h"

namespace Manager::Scenes {

bool BoardPreview::Place(UI::Cell* cell) {
    if (!cell || cell->isActive || !hasRecord) return false;
    if (!Commons::Tools::SpawnFactory::SpawnAlly(record, *cell)) return false;
    cell->SetLightMarker();
    return true;
}

void BoardPreview::Start() {
    if (UI::CellManager* cells = UI::CellManager::Instance()) cells->ShowCellGuides(true);
    // A missing start cell is treated as a lookup not filled yet, so the cache is rebuilt before
    // the second query; if that also finds nothing, Place receives null and returns false.
    if (!UI::CellManager::GetCell(startRow, startCol)) UI::CellManager::CacheCellPositions();
    Place(UI::CellManager::GetCell(startRow, startCol));
}

void BoardPreview::Update() {
    if (!Engine::Input::ButtonReleased(0)) return;
    Engine::Camera* camera = Engine::Scenes::MainCamera();
    if (!camera) return;
    const Engine::Vec2 world = camera->ScreenToWorld(Engine::Input::MousePos()).xy();
    Engine::Collider* hits[4];
    const size_t n = Engine::Physics::AtPoint(world, Commons::Tools::LayerFilter::CellFilter(), hits);
    for (size_t i = 0; i < n; ++i)
        if (UI::Cell* cell = hits[i]->GetNode().Find<UI::Cell>()) {
            Place(cell);
            return;
        }
}

}  // namespace Manager::Scenes
