#include "home/StartPageProgress.h"

#include <algorithm>
#include <cmath>

namespace {

struct StageShare {
    int base, share;
};
constexpr StageShare kShares[] = {{0, 30}, {31, 40}, {71, 30}};

}  // namespace

int CStartPageProgress::PositionFor(int stage, double percent)
{
    if (stage < kUpload || stage > kDownload)
        return kLower;
    const int whole = std::isfinite(percent) ? int(std::clamp(std::trunc(percent), 0.0, 100.0)) : 0;
    const StageShare& s = kShares[stage];
    return std::clamp(s.base + s.share * whole / 100, kLower, kUpper);
}

void CStartPageProgress::OnProgress(float percent)
{
    const int stage = m_stage.load();
    if (stage >= kUpload && stage <= kDownload)
        m_position.store(PositionFor(stage, percent));
}

void CStartPageProgress::SetStage(int stage)
{
    m_stage.store(stage);
    m_position.store(PositionFor(stage, 0));
}
