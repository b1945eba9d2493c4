// One ad sequence of the manager (one per place in the game): the rotation of
// networks, the network to fall back on, and whether the first call of a run
// shows nothing.
#pragma once

#include <vector>

#include "ads/AdEnums.h"

namespace furrow {

class AdSequence {
  FURROW_RECORD(AdSequence)

 public:
  // Index of the network to show at the next call.
  int Count() const { return count; }
  void Count(int value) { count = value; }
  // Whether this sequence has not been called yet in this run; reading it clears it.
  bool IsFirst() {
    bool was = isFirst;
    isFirst = false;
    return was;
  }

  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;

 private:
  int count = 0;
  bool isFirst = true;
};

}  // namespace furrow
