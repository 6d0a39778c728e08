#pragma once
// The progress of the start page's conversion queue, shared by the page and the queue's workers:
// the stage of the current file (upload, conversion, download), the bar position it gives, and
// the cancelled state. Workers write it through ITransferObserver; the page reads it on its own
// thread and moves the popup's bar. Nothing here touches a window.
#include <atomic>

#include "services/TransferObserver.h"

class CStartPageProgress : public ITransferObserver {
public:
    enum Stage { kUpload = 0, kConversion = 1, kDownload = 2 };
    // The bar's range: the stages share it as 0-30, 31-71 and 71-100.
    static constexpr int kLower = 0;
    static constexpr int kUpper = 100;

    int IsCancelled() override { return m_cancelled.load() ? 1 : 0; }
    // percent of the current stage (cut to whole numbers, held to 0-100; not-a-number is 0).
    void OnProgress(float percent) override;

    void Cancel() { m_cancelled.store(true); }
    void SetStage(int stage);
    int Stage() const { return m_stage.load(); }
    int GetPos() const { return m_position.load(); }
    // The position a stage's percentage gives, always within the bar.
    static int PositionFor(int stage, double percent);

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_stage{kUpload};
    std::atomic<int> m_position{kLower};
};
