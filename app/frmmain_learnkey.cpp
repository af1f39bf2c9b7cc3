// The main window's learning of a hot key: the last row of cbHotKey arms it, and the first key
// or button pressed after that (hotkey/learnkey.h) becomes the hot key: its row, where the
// table has one, else the learned key's row. Esc and the time-out go back to the row before.

#include "app/frmmain.h"
#include "core/messages.h"

namespace brelvia {

void TfrmMain::StartLearning() {
    FLearner.Arm(FClock->NowMs());
    SayTrayMessage(msg::kLearnKeyPress);
}

void TfrmMain::LearnTick() {
    switch (FLearner.Poll(FClock->NowMs())) {
        case TKeyLearner::TOutcome::Idle:
        case TKeyLearner::TOutcome::Waiting:
            return;
        case TKeyLearner::TOutcome::Learned: {
            const TLearnedKey& key = FLearner.Learned();
            const int row = HotKeyRowOf(key.code);
            view.learnedKeyChosen = row < 0;
            if (row < 0) view.learnedKey = key;
            if (row >= 0) view.hotKeyTableRow = row;
            view.hotKeyIndex = row < 0 ? kHotKeyCount : row;
            SayTrayMessage(msg::kLearnKeyLearned + key.name);
            break;
        }
        case TKeyLearner::TOutcome::TimedOut:
            SayTrayMessage(msg::kLearnKeyTimedOut);
            [[fallthrough]];
        case TKeyLearner::TOutcome::Cancelled:
            view.hotKeyIndex = view.learnedKeyChosen ? kHotKeyCount : view.hotKeyTableRow;
            break;
    }
    // The key that taught is down now: neither its press nor its release keys anything.
    ResyncHotKey();
}

}  // namespace brelvia
