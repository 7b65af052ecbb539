#pragma once
// Physics code and the game reach the named layer registry from here; the names are stored with
// the node tree (a node's layer is a plain index), so the registry itself lives in core.
//   int enemy = Layers::Register("Enemy");
//   uint32_t hitMask = Layers::Mask({"Enemy", "Neutral"});
#include "core/Layers.h"
