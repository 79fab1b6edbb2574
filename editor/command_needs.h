#pragma once

#include <QString>
#include <cstdint>

namespace qv {

// What a command tells the user when the document lacks what it works on,
// in place of the index errors the lists would raise.
QString NoEffectMessage();
// The selected effect holds `present` frames and the command needs `needed`.
QString TooFewFramesMessage(std::int32_t needed, std::int32_t present);

}  // namespace qv
