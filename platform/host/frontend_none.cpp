// SPDX-License-Identifier: MIT
// LUMO16_DISPLAY=none: nothing shown, no keyboard but the key script.
#include "platform/host/frontend.h"

namespace {

class HeadlessFrontend : public Frontend {
public:
    void present() override {}
    void poll_keys(std::deque<uint8_t> *) override {}
    bool wait_keys(std::deque<uint8_t> *) override { return false; }
};

}  // namespace

std::unique_ptr<Frontend> make_headless_frontend()
{
    return std::make_unique<HeadlessFrontend>();
}
