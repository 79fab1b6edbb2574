#pragma once

#include <QString>
#include <cstdint>

namespace qv {

class TForm1;

// What a command tells the user when the document lacks what it works on,
// in place of the index errors the lists would raise.
QString NoEffectMessage();
// The selected effect holds `present` frames and the command needs `needed`.
QString TooFewFramesMessage(std::int32_t needed, std::int32_t present);
// A video capture writes its frames into the document it was started on:
// while one runs, a command that would replace the document (import, open,
// a product template) is refused with a word. True when refused.
bool RefusedWhileCapturing(TForm1& form);

}  // namespace qv
