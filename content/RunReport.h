#pragma once
// The "game" section of the run report (--report): the round's state, scores and counters.
#include <nlohmann/json.hpp>

namespace content {

nlohmann::json GameReport();

}  // namespace content
