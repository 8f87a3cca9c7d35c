#include "document/ScoreCell.h"

#include "document/TextServices.h"

namespace melonta {

ScoreCell ScoreCell::makeDefault()
{
    ScoreCell cell;
    cell.lineSpacingPreset = TextServices::settings().lineSpacingPreset();
    cell.lineSpacingValue = TextServices::settings().lineSpacingValue();
    return cell;
}

} // namespace melonta
